#include "shell/about_box.h"

#include "core/catalogue.h"
#include "shell/layout.h"

namespace norvalume::shell {

std::string VersionText(const platform::Version& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) +
         std::to_string(version.revision);
}

void AboutBox::ShowModal() {
  window_ = platform_.MakeWindow(AboutBoxDesign(), *this);
  window_->SetCaption(kAboutVersionLabel, VersionText(platform_.ProgramVersion()));
  window_->Describe(kProgramName, Say(Text::kAboutWhat));  // its caption is never shown
  window_->ShowModal();
  window_.reset();
}

void AboutBox::OnMousePress(int control, platform::MouseButton) {
  if (control == 0) Close();  // the margin around the frame; the frame and labels close on a click
}

void AboutBox::OnClick(int) {
  Close();
}

void AboutBox::OnKeyPress() {
  Close();
}

void AboutBox::Close() {
  if (window_) window_->Close();
}

}  // namespace norvalume::shell
