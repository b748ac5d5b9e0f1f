/*
 * Joins the monitor to the platform's form. Calls from the monitor become calls on the form, the
 * tray icon or the platform, while the form's events either go on to the monitor or are handled
 * here. Presses on the window and messages from the notification icon arrive by separate handlers,
 * but both can open the same pop-up menu. The form holds the visible and checked state, which is
 * read back from it when needed.
 */
#include "shell/form1.h"

#include <cmath>
#include <cstdlib>

#include "core/number_text.h"
#include "shell/about_box.h"
#include "shell/layout.h"
#include "shell/stacking.h"

namespace norvalume::shell {

Form1::Form1(platform::Platform& platform, platform::FileSystem& files, const std::string& skin,
             const std::string& icon)
    : platform_(platform),
      form_(platform.CreateForm(Form1Design(skin, icon), *this)),
      tray_(platform),
      monitor_(*this, files) {}

bool Form1::SetForeColor(std::int32_t colour) {
  // The label is coloured only if the form took the colour; true means both did.
  return form_->SetForeColour(colour) && form_->SetControlForeColour(kLabel1, colour);
}

bool Form1::LoadPicture(const std::string& path) {
  return form_->LoadPicture(kPicture1, path);
}

void Form1::ShowMessage(const std::string& text) {
  platform_.ShowMessageBox(text, "Norvalume");
}

void Form1::SetSize(float width, float height) {
  form_->Move(form_->Left(), form_->Top(), width, height);
}

void Form1::SetPosition(float top, float left) {
  // Move takes left before top, the reverse of this method's own order.
  form_->Move(left, top, form_->Width(), form_->Height());
}

void Form1::SetFontSize(float points) {
  form_->SetFontSize(points);
  form_->SetControlFontSize(kLabel1, points);
}

void Form1::SetLabelCaption(const std::string& text) {
  form_->SetCaption(kLabel1, text);
}

void Form1::SetBarValue(float value) {
  form_->SetValue(kProgressBar1, value);
}

void Form1::DrawBG() {
  const float boxWidth = form_->ControlWidth(kPicture1);
  const float boxHeight = form_->ControlHeight(kPicture1);
  if (monitor_.Record().m_blBitBlt == kTrue) {
    // The box's size in twips is used as a pixel count: the source block is as many times larger
    // as there are twips in a pixel, which StretchBlt maps back onto the window at the same scale.
    const int w = static_cast<int>(RoundHalfEven(boxWidth));
    const int h = static_cast<int>(RoundHalfEven(boxHeight));
    // StretchBlt draws after this copy and from the same corner, so its pixels are the ones that
    // stay where the two overlap.
    platform_.BitBlt(form_->SurfaceDC(), 0, 0, w, h, form_->PictureDC(kPicture1), 0, 0,
                     platform::kSrcCopy);
    platform_.StretchBlt(form_->SurfaceDC(), 0, 0, 2300, 750, form_->PictureDC(kPicture1), 0, 0, w,
                         h, platform::kSrcCopy);
  } else {
    form_->PaintPicture(kPicture1, {0, 0, 2300, 750}, {0, 0, boxWidth, boxHeight});
  }
}

void Form1::SetTrayIcon(const std::string& text) {
  tray_.SetTrayIcon(text, form_->WindowHandle(), form_->IconHandle());
}

void Form1::SetTopMost(std::int16_t mode) {
  shell::SetTopMost(platform_, *form_, mode);
}

void Form1::MouseDown(int control, std::int16_t button, std::int16_t, float, float) {
  // Presses on Label1 and ProgressBar1 act as presses on the window.
  if (control == 0 || control == kLabel1 || control == kProgressBar1) FormMouseDown(button);
}

void Form1::FormMouseDown(std::int16_t button) {
  // A bit test here, but an exact comparison for the menu: a value of 3 starts a drag and opens no
  // menu.
  if ((button & 1) != 0) {
    // The press has given the window the mouse capture. It must be let go before the caption
    // message, which makes the system move the window as if its title bar were held.
    platform_.ReleaseCapture();
    std::int32_t zero = 0;
    platform_.SendMessageA(form_->WindowHandle(), platform::kWmNcLButtonDown, platform::kHtCaption,
                           reinterpret_cast<std::intptr_t>(&zero));
  }
  if (button == 2) form_->PopupMenu();
}

void Form1::MouseMove(std::int16_t, std::int16_t, float x, float) {
  // The icon's notifications come as message 512 whose position is the mouse message's number.
  const double t = RoundHalfEven(x);
  const double p = RoundHalfEven(platform_.TwipsPerPixelX());
  // No division by a pixel width that rounds to zero.
  if (p == 0) return;
  const double code = std::trunc(t / p);
  if (code == platform::kWmLButtonDown) {
    if (form_->Visible()) platform_.SetForegroundWindow(form_->WindowHandle());
    platform_.DoEvents();
  } else if (code == platform::kWmRButtonDown) {
    // A pop-up menu closes on a click elsewhere only if its window is in the foreground, so this
    // comes before PopupMenu. A hidden window is left alone.
    if (form_->Visible()) platform_.SetForegroundWindow(form_->WindowHandle());
    platform_.DoEvents();
    form_->PopupMenu();
  }
}

void Form1::MenuClick(int item) {
  switch (item) {
    case mnAlwaysActive:
      AlwaysActiveClick();
      break;
    case mnMiniSize:
      form_->SetVisible(false);
      break;
    case mnVersion:
      VersionClick();
      break;
    case mnExit:
      form_->Unload();
      break;
    default:
      break;
  }
}

void Form1::AlwaysActiveClick() {
  form_->SetChecked(mnAlwaysActive, !form_->Checked(mnAlwaysActive));
  // Read after the toggle, so it is the new state. abs below drops the sign, and SetTopMost gets a
  // mode that is not negative.
  const std::int16_t checked = form_->Checked(mnAlwaysActive) ? kTrue : kFalse;
  SetTopMost(static_cast<std::int16_t>(std::abs(checked)));
}

void Form1::VersionClick() {
  form_->SetVisible(false);
  // Returns only when the box has been closed, so the window stays hidden until then. It is shown
  // afterwards even if it was hidden before the menu was used.
  AboutBox(platform_).ShowModal();
  form_->SetVisible(true);
}

}  // namespace norvalume::shell
