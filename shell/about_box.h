#pragma once
// Form2, the about box: what the program is, its name, its version and a credit line.
#include <memory>
#include <string>

#include "platform/platform.h"

namespace norvalume::shell {

// "1.20" for 1.2.0: major, ".", minor, then the revision with nothing between.
std::string VersionText(const platform::Version& version);

class AboutBox final : public platform::FormEvents {
 public:
  explicit AboutBox(platform::Platform& platform) : platform_(platform) {}

  // Loads a fresh box, shows it modally and returns once any key or click has unloaded it.
  void ShowModal();

  void Unload() override {}
  void Timer() override {}
  void MouseDown(int control, std::int16_t button, std::int16_t shift, float x, float y) override;
  void MouseMove(std::int16_t, std::int16_t, float, float) override {}
  void Click(int control) override;
  void KeyDown(std::int16_t keyCode, std::int16_t shift) override;
  void MenuClick(int) override {}

 private:
  void Close();

  platform::Platform& platform_;
  std::unique_ptr<platform::Form> form_;
};

}  // namespace norvalume::shell
