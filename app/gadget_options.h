#pragma once
// The gadget's own command-line options, answered before any window is made.
#include <optional>
#include <string>
#include <vector>

namespace norvalume {

// The text --help or --version asks for (the first of them wins), or nullopt to start the
// gadget. Other arguments are the window system's (Qt's -platform NAME on Linux) and are left to
// it.
std::optional<std::string> GadgetOptionAnswer(const std::vector<std::string>& args,
                                              const std::string& settingsPath);

// The settings file --settings PATH (or --settings=PATH) names; "" when none is named.
std::string SettingsOption(const std::vector<std::string>& args);

}  // namespace norvalume
