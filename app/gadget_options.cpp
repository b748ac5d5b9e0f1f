/*
 * Scans the gadget's arguments for the few options it handles itself. Both scans run left to
 * right, stop at a bare -- and pass over whatever they do not know.
 */
#include "app/gadget_options.h"

#include "core/catalogue.h"

namespace norvalume {

std::optional<std::string> GadgetOptionAnswer(const std::vector<std::string>& args,
                                              const std::string& settingsPath) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--version") return std::string("norvalume " NORVALUME_VERSION "\n");
    if (arg == "--help") return Say(Text::kGadgetUsage, {{"path", settingsPath}});
  }
  return std::nullopt;
}

std::string SettingsOption(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    if (args[i] == "--settings" && i + 1 < args.size()) return args[i + 1];
    // The prefix --settings= is 11 characters long, so --settings=/a gives /a.
    if (args[i].starts_with("--settings=")) return args[i].substr(11);
  }
  return "";
}

}  // namespace norvalume
