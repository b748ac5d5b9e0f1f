#include "shell/about_box.h"

#include "shell/layout.h"

namespace norvalume::shell {

std::string VersionText(const platform::Version& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) +
         std::to_string(version.revision);
}

void AboutBox::ShowModal() {
  form_ = platform_.CreateForm(Form2Design(), *this);
  form_->SetCaption(kAboutLabel3, VersionText(platform_.ProgramVersion()));
  form_->ShowModal();
  form_.reset();
}

void AboutBox::MouseDown(int control, std::int16_t, std::int16_t, float, float) {
  if (control == 0) Close();  // the margin around the frame; the frame and labels close on Click
}

void AboutBox::Click(int) {
  Close();
}

void AboutBox::KeyDown(std::int16_t, std::int16_t) {
  Close();
}

void AboutBox::Close() {
  if (form_) form_->Unload();
}

}  // namespace norvalume::shell
