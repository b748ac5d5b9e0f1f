#include "app/gadget_options.h"

namespace norvalume {

std::optional<std::string> GadgetOptionAnswer(const std::vector<std::string>& args,
                                              const std::string& settingsPath) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--version") return std::string("norvalume " NORVALUME_VERSION "\n");
    if (arg == "--help")
      return std::string(
                 "Usage: norvalume [--settings PATH] | --help | --version\n"
                 "Shows how far the client's current work unit has got: a percentage and a bar\n"
                 "in a small window above the others, the estimated finish, and the same in the\n"
                 "tip of a notification-area icon. Drag it with the left button; the right button\n"
                 "opens its menu: 常に手前 (always on top), 最小化 (minimise), ﾊﾞｰｼﾞｮﾝ情報'\n"
                 "(version), 終了 (exit). The state file is FILE in the settings file's [SYSTEM]\n"
                 "section, else state.txt beside it, or BOINC clients named by [BOINC] HOSTS;\n"
                 "norvalume-status prints the same texts. --settings PATH: that settings file.\n"
                 "Settings file: ") +
             settingsPath + "\n";
  }
  return std::nullopt;
}

std::string SettingsOption(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    if (args[i] == "--settings" && i + 1 < args.size()) return args[i + 1];
    if (args[i].starts_with("--settings=")) return args[i].substr(11);
  }
  return "";
}

}  // namespace norvalume
