// norvalume: the gadget.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "resources/resources.h"
#include "shell/gadget.h"

int main(int argc, char** argv) {
  norvalume::platform::ReturnFreedLargeBlocks();
  try {
    const auto platform = norvalume::platform::MakePlatform(argc, argv);
    const auto files = norvalume::platform::MakeSystemFileSystem();
    norvalume::shell::Gadget gadget(*platform, *files,
                                    std::string(norvalume::resources::kDefaultSkin),
                                    std::string(norvalume::resources::kProgramIcon));
    gadget.Start();
    return platform->Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "norvalume: %s\n", e.what());
    return 1;
  }
}
