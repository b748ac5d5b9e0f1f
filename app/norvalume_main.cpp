// norvalume: the gadget.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/gadget_options.h"
#include "core/catalogue.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "shell/gadget.h"
#include "system/file_system.h"
#include "system/process.h"

int main(int argc, char** argv) {
  norvalume::system::ReturnFreedLargeBlocks();
  try {
    const auto files = norvalume::system::MakeSystemFileSystem();
    const std::vector<std::string> args = norvalume::system::ProgramArguments(argc, argv);
    // The settings path is settled first, because both the language and the path shown in the help
    // depend on it.
    const std::string named = norvalume::SettingsOption(args);
    const norvalume::SettingsFile settings =
        named.empty() ? norvalume::LocateSettings(*files) : norvalume::NamedSettings(named);
    // Must come before GadgetOptionAnswer, whose usage text is said in the language set here.
    norvalume::UseLanguage(
        norvalume::LoadLanguage(settings.path, norvalume::system::DesktopLocale()));
    // --help and --version answer without a display.
    if (const auto answer = norvalume::GadgetOptionAnswer(args, settings.path)) {
      // An empty string means the answer was written; otherwise it holds the reason, and the exit
      // status is 1.
      const std::string failure = norvalume::system::WriteToTerminal(*answer);
      if (failure.empty()) return 0;
      std::fputs(("norvalume: cannot write the answer: " + failure + "\n").c_str(), stderr);
      return 1;
    }
    const auto platform = norvalume::platform::MakePlatform(argc, argv);
    // Declared after files and platform, so it is destroyed before the two objects it was given.
    norvalume::shell::Gadget gadget(*platform, *files,
                                    std::string(norvalume::resources::kDefaultSkin),
                                    std::string(norvalume::resources::kProgramIcon));
    gadget.Start(settings);
    return platform->Run();
  } catch (const std::exception& e) {
    // A std::exception from start-up or from Run ends here as a message and exit status 1.
    std::fputs(("norvalume: " + std::string(e.what()) + "\n").c_str(), stderr);
    return 1;
  }
}
