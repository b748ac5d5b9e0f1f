#pragma once
// The about box: what the program is, its name, its version and a credit line. Any key or click
// closes it.
#include <memory>
#include <string>

#include "platform/platform.h"

namespace norvalume::shell {

// "1.20" for 1.2.0: major, ".", minor, then the revision with nothing between.
std::string VersionText(const platform::Version& version);

class AboutBox final : public platform::WindowEvents {
 public:
  explicit AboutBox(platform::Platform& platform) : platform_(platform) {}

  // Opens a fresh box, shows it modally and returns once it has been closed.
  void ShowModal();

  void OnMousePress(int control, platform::MouseButton button) override;
  void OnClick(int control) override;
  void OnKeyPress() override;

 private:
  void Close();

  platform::Platform& platform_;
  std::unique_ptr<platform::Window> window_;
};

}  // namespace norvalume::shell
