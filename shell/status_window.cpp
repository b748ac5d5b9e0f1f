/*
 * Turns platform events and the owner's calls into operations on one window and its tray icon.
 * Minute ticks, closing and snooze or resume choices go on to the owner, while dragging, the menu
 * and the about box are handled here. The surface, the icon's tip and its attention state are each
 * remembered as last set: a repeated value costs no platform call, and the surface can be drawn
 * again when the scale changes.
 */
#include "shell/status_window.h"

#include "core/catalogue.h"
#include "core/number_text.h"
#include "settings/settings.h"
#include "shell/about_box.h"
#include "shell/layout.h"
#include "shell/placement.h"
#include "shell/stacking.h"

namespace norvalume::shell {
namespace {

constexpr platform::TwipRect kSkinArea{0, 0, 2300, 750};
// Turned into twips separately for each axis: at 15 twips per pixel it is 300 twips.
constexpr float kReachablePixels = 20;

}  // namespace

// The tray is made from *window_, so window_ has to stay declared before tray_: members are
// initialised in the order of declaration.
StatusWindow::StatusWindow(platform::Platform& platform, Owner& owner, const std::string& skin,
                           const std::string& icon)
    : platform_(platform),
      owner_(owner),
      window_(platform.MakeWindow(StatusWindowDesign(skin, icon), *this)),
      tray_(platform.MakeTray(*window_)) {}

// If either call refuses the colour, both texts turn white, so a colour taken by the window alone
// does not leave the two different.
void StatusWindow::ApplyTextColour(std::int32_t colour) {
  if (!window_->SetTextColour(colour) || !window_->SetControlTextColour(kPercentLabel, colour)) {
    window_->SetTextColour(kWhite);
    window_->SetControlTextColour(kPercentLabel, kWhite);
  }
}

// Changes the box's picture, not the surface: the new skin appears at the next DrawSkin. Redraw
// does not count a new skin as a change, so load it before the first Redraw.
bool StatusWindow::LoadSkin(const std::string& path) {
  return window_->LoadPicture(kSkinBox, path);
}

void StatusWindow::DrawSkin(bool blit) {
  // Remembered for OnScaleChanged, and compared by Redraw before it calls here.
  blit_ = blit;
  skinDrawn_ = true;
  const float boxWidth = window_->ControlWidth(kSkinBox);
  const float boxHeight = window_->ControlHeight(kSkinBox);
  if (blit) {
    // The box's size in twips serves as a pixel count: the block copied is as many times larger as
    // there are twips in a pixel, and the stretch maps it back onto the window at that scale.
    const int width = static_cast<int>(RoundHalfEven(boxWidth));
    const int height = static_cast<int>(RoundHalfEven(boxHeight));
    // For example, a box 1890 twips wide is 126 pixels at 15 twips per pixel, so a block 1890
    // pixels wide is 15 times the box.
    window_->CopyPicture(kSkinBox, width, height, static_cast<int>(kSkinArea.width),
                         static_cast<int>(kSkinArea.height));
  } else {
    window_->PaintPicture(kSkinBox, kSkinArea, {0, 0, boxWidth, boxHeight});
  }
}

void StatusWindow::SetSize(float width, float height) {
  window_->Move(window_->Left(), window_->Top(), width, height);
}

// Takes top first, while Move takes left first.
void StatusWindow::SetPosition(float top, float left) {
  window_->Move(left, top, window_->Width(), window_->Height());
}

void StatusWindow::KeepOnScreen() {
  const platform::TwipRect now{window_->Left(), window_->Top(), window_->Width(),
                               window_->Height()};
  const platform::TwipRect reachable =
      KeepReachable(now, platform_.Screens(), kReachablePixels * platform_.TwipsPerPixelX(),
                    kReachablePixels * platform_.TwipsPerPixelY());
  // KeepReachable returns the coordinates untouched when no move is needed, so an exact comparison
  // is enough and a reachable window gets no Move.
  if (reachable.left != now.left || reachable.top != now.top)
    window_->Move(reachable.left, reachable.top, now.width, now.height);
}

void StatusWindow::Show() {
  window_->SetVisible(true);
}

void StatusWindow::ShowForAnotherStart() {
  window_->SetVisible(true);
  window_->BringToFront();
}

void StatusWindow::SetFontSize(float points) {
  window_->SetFontSize(points);
  window_->SetControlFontSize(kPercentLabel, points);
}

void StatusWindow::ShowPercent(const std::string& text) {
  window_->SetCaption(kPercentLabel, text);
}

void StatusWindow::SetBarValue(float value) {
  window_->SetBarValue(kProgressBar, value);
}

// The order matters: the skin would cover a line printed before it. Until the first call line_ is
// empty, so that call draws whatever it is given.
void StatusWindow::Redraw(bool blit, const std::string& line, float x, float y) {
  // The same picture again would only wake the window system: an idle gadget stays idle.
  if (line_ && line_->text == line && line_->x == x && line_->y == y && blit_ == blit) return;
  window_->ClearSurface();
  DrawSkin(blit);
  window_->SetTextPosition(x, y);
  window_->Print(line);
  window_->Describe(kProgramName, Say(Text::kStatusDescription, {{"line", line}}));
  line_ = PrintedLine{line, x, y};
}

void StatusWindow::OnScaleChanged() {
  if (line_) {
    // A copy, because the reset below destroys the text that Redraw is about to be given by
    // reference.
    const PrintedLine line = *line_;
    line_.reset();  // drawn again even though nothing changed
    Redraw(blit_, line.text, line.x, line.y);
  } else if (skinDrawn_) {
    // The skin was drawn but no line printed yet, so there is no text to repeat.
    window_->ClearSurface();
    DrawSkin(blit_);
  }
  window_->RepaintNow();
}

void StatusWindow::RepaintNow() {
  window_->RepaintNow();
}

void StatusWindow::SetAlwaysOnTop(bool on) {
  alwaysOnTop_ = on;
  // Both numbers are modes StackingForMode knows, so the result needs no check.
  ApplyStackingMode(*window_, on ? 1 : 0);
}

void StatusWindow::AddTrayIcon() {
  // A new icon knows nothing of the old one's status; without these resets, the same status or
  // attention given again would be skipped and never reach it.
  tip_.reset();
  attention_.reset();
  tray_->Add(kProgramName);
}

void StatusWindow::SetTrayStatus(const std::string& text) {
  // An empty tip_ equals no text, so the first status after AddTrayIcon goes through even when it
  // is an empty string.
  if (tip_ == text) return;
  tip_ = text;
  tray_->SetToolTip(kProgramName + text);
}

void StatusWindow::Notify(const platform::Notification& notification) {
  tray_->Notify(notification);
}

void StatusWindow::SetTrayAttention(bool needed, const std::string& latest) {
  if (attention_ && attention_->first == needed && attention_->second == latest) return;
  attention_.emplace(needed, latest);
  tray_->SetAttention(needed, latest);
}

void StatusWindow::RemoveTrayIcon() {
  tray_->Remove();
}

void StatusWindow::ShowMessage(const std::string& text) {
  platform_.ShowMessageBox(text, Say(Text::kMessageTitle));
}

void StatusWindow::OnMousePress(int control, platform::MouseButton button) {
  // Presses on the percentage and the bar act as presses on the window.
  if (control != 0 && control != kPercentLabel && control != kProgressBar) return;
  if (button == platform::MouseButton::kLeft) window_->BeginDrag();
  if (button == platform::MouseButton::kRight) OpenMenu();
}

void StatusWindow::OnMenuKey() {
  OpenMenu();
}

void StatusWindow::OpenMenu() {
  // Without an icon to click, a hidden window could never come back.
  window_->PopupMenu(StatusMenu(alwaysOnTop_, tray_->Shown(), holds_));
}

void StatusWindow::OnTrayPress(platform::MouseButton button) {
  if (button != platform::MouseButton::kLeft && button != platform::MouseButton::kRight) return;
  // A hidden window stays hidden: a left press then changes nothing, and a right press still opens
  // the menu.
  if (window_->Visible()) window_->BringToFront();
  // Lets events already waiting, such as those from coming to the front, be handled before the
  // menu opens. Other handlers of this class may run inside this call.
  platform_.RunPendingEvents();
  // The menu is the way back to a hidden window.
  if (button == platform::MouseButton::kRight) OpenMenu();
}

// Reverses the cast made in StatusMenu, so the enum values are the item ids; a number that matches
// none is ignored.
void StatusWindow::OnMenuChoice(int command) {
  switch (static_cast<MenuCommand>(command)) {
    case MenuCommand::kAlwaysOnTop:
      SetAlwaysOnTop(!alwaysOnTop_);
      break;
    case MenuCommand::kMinimise:
      Minimise();
      break;
    case MenuCommand::kVersion:
      ShowAboutBox();
      break;
    case MenuCommand::kExit:
      window_->Close();
      break;
    case MenuCommand::kSnooze:
      owner_.OnHoldChoice(sources::HoldCommand::kSnooze);
      break;
    case MenuCommand::kSnoozeGpu:
      owner_.OnHoldChoice(sources::HoldCommand::kSnoozeGpu);
      break;
    case MenuCommand::kResume:
      owner_.OnHoldChoice(sources::HoldCommand::kResume);
      break;
    default:
      break;
  }
}

// Checks the icon again although the menu greys the item, since the icon may go while the menu is
// open.
void StatusWindow::Minimise() {
  // The icon and the refreshes go on; without the icon nothing could bring the window back.
  if (tray_->Shown()) window_->SetVisible(false);
}

void StatusWindow::ShowAboutBox() {
  window_->SetVisible(false);
  // Returns once the box is closed. The window is then shown even if it was hidden when the item
  // was chosen from the icon's menu.
  AboutBox(platform_).ShowModal();
  window_->SetVisible(true);
}

}  // namespace norvalume::shell
