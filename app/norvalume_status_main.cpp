#include <iostream>
#include <string>
#include <vector>

#include "app/status_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto files = norvalume::platform::MakeSystemFileSystem();
  return norvalume::RunStatusCommand(args, *files, std::cout, std::cerr);
}
