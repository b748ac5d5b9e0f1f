#pragma once
// A platform that records every intent as a line of text and lets a test fire the events a real
// one would raise (timer ticks, presses, menu choices, tray presses) by hand, with no sleeping.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/number_text.h"
#include "platform/forms/form_rules.h"
#include "platform/platform.h"

namespace norvalume::testing {

class FakePlatform;

class FakeWindow final : public platform::Window {
 public:
  FakeWindow(FakePlatform& platform, const platform::WindowDesign& design,
             platform::WindowEvents& events, int number);

  platform::WindowDesign design;
  platform::WindowEvents& events;
  int number;  // 1 for the first window made, 2 for the next …
  float left = 0, top = 0, width, height;
  bool visible = false;
  bool loaded = true;
  bool acceptsColours = true;
  bool positionKnown = true;
  std::map<int, std::string> captions;
  platform::Menu menu;  // the pop-up menu last shown
  std::map<int, float> values;
  std::map<int, float> boxWidth, boxHeight;
  std::vector<std::string> surface;  // what was printed since the surface was last cleared
  std::string accessibleName, accessibleDescription;
  std::function<void()> duringPopup;  // runs while the pop-up menu is open
  int popups = 0;
  long clears = 0;       // times the surface was cleared: a refresh that changed something
  long captionsSet = 0;  // times a caption was set: one a refresh

  float Left() override { return left; }
  float Top() override { return top; }
  float Width() override { return width; }
  float Height() override { return height; }
  void Move(float l, float t, float w, float h) override;
  bool PositionKnown() override { return positionKnown; }
  bool Visible() override { return visible; }
  void SetVisible(bool v) override;
  void SetStacking(platform::Stacking stacking) override;
  void BringToFront() override;
  void BeginDrag() override;
  bool SetTextColour(platform::Colour colour) override;
  void SetFontSize(float points) override;
  void ClearSurface() override;
  void SetTextPosition(float x, float y) override;
  void Print(const std::string& text) override;
  void Describe(const std::string& name, const std::string& description) override;
  void RepaintNow() override;
  void PaintPicture(int box, platform::TwipRect d, platform::TwipRect s) override;
  void CopyPicture(int box, int w, int h, int sw, int sh) override;
  void SetCaption(int control, const std::string& text) override;
  bool SetControlTextColour(int control, platform::Colour colour) override;
  void SetControlFontSize(int control, float points) override;
  void SetBarValue(int control, float value) override;
  float ControlWidth(int control) override { return boxWidth[control]; }
  float ControlHeight(int control) override { return boxHeight[control]; }
  bool LoadPicture(int, const std::string&) override { return false; }
  void PopupMenu(const platform::Menu& shown) override;
  // The item of the menu last shown that gives command; fails the test when there is none.
  const platform::MenuItem& MenuItemFor(int command) const;
  void ShowModal() override;
  void Close() override;

 private:
  FakePlatform& platform_;
};

class FakeTray final : public platform::Tray {
 public:
  explicit FakeTray(FakePlatform& platform) : platform_(platform) {}
  bool shown = false;
  bool docked = true;  // false: no notification area to show it in
  std::string tip;

  bool Add(const std::string& text) override;
  bool SetToolTip(const std::string& text) override;
  bool Remove() override;
  bool Shown() override { return shown && docked; }
  bool Notify(const platform::Notification& notification) override {
    notifications.push_back(notification);
    return true;
  }
  bool SetAttention(bool needed, const std::string& latest) override {
    attention = needed;
    latestEvent = latest;
    return true;
  }
  std::vector<platform::Notification> notifications;  // every one asked for, in order
  bool attention = false;
  std::string latestEvent;

 private:
  FakePlatform& platform_;
};

class FakePlatform final : public platform::Platform {
 public:
  std::vector<std::string> calls;
  std::vector<FakeWindow*> windows;  // every window made, in order; owned by the shell
  FakeTray* tray = nullptr;          // the last tray made; owned by the shell
  bool ended = false;
  float twipsPerPixel = 15;
  std::function<void(FakeWindow&)> duringModal;  // runs while a window is shown modally
  std::function<void()> duringMessage;           // runs once while a message box is open
  std::vector<platform::ScreenArea> screens{
      {{0, 0, 1024 * 15, 768 * 15}, {0, 0, 1024 * 15, 768 * 15}}};
  bool anotherRunning = false;  // ClaimSingleInstance finds one running for the key
  std::string instanceKey;
  std::function<void()> anotherStart, endRequest, displayLost;  // as the program registered them

  bool recording = true;  // false: nothing is kept, for runs of many events

  void Record(std::string call) {
    if (recording) calls.push_back(std::move(call));
  }

  std::unique_ptr<platform::Window> MakeWindow(const platform::WindowDesign& design,
                                               platform::WindowEvents& events) override {
    auto window =
        std::make_unique<FakeWindow>(*this, design, events, static_cast<int>(windows.size() + 1));
    windows.push_back(window.get());
    Record("MakeWindow " + std::to_string(window->number));
    return window;
  }
  std::unique_ptr<platform::Tray> MakeTray(platform::Window&) override {
    auto made = std::make_unique<FakeTray>(*this);
    tray = made.get();
    return made;
  }
  void ShowMessageBox(const std::string& text, const std::string& title) override {
    Record("MessageBox " + title + ": " + text);
    if (duringMessage) std::exchange(duringMessage, nullptr)();
  }
  void RunPendingEvents() override { Record("RunPendingEvents"); }
  // Nothing comes in while waiting: held work stays held, and the wait runs out.
  void RunEventsUntil(int milliseconds, const std::function<bool()>&) override {
    waitedMilliseconds += milliseconds;
  }
  int waitedMilliseconds = 0;
  // At once, on this thread: tests see a refresh complete where it was asked for, unless they
  // hold background work back to finish it by hand (heldWork).
  void RunInBackground(std::function<std::function<void()>()> work) override {
    if (holdBackgroundWork) {
      heldWork.push_back(std::move(work));
      return;
    }
    work()();
  }
  bool holdBackgroundWork = false;
  std::vector<std::function<std::function<void()>()>> heldWork;
  void EndProgram(int exitStatus) override {
    ended = true;
    Record(exitStatus == 0 ? "EndProgram" : "EndProgram status " + std::to_string(exitStatus));
  }
  int Run() override { return 0; }
  float TwipsPerPixelX() override { return twipsPerPixel; }
  float TwipsPerPixelY() override { return twipsPerPixel; }
  float ScreenWidth() override { return 1024 * twipsPerPixel; }
  float ScreenHeight() override { return 768 * twipsPerPixel; }
  std::vector<platform::ScreenArea> Screens() override { return screens; }
  bool ClaimSingleInstance(const std::string& key, std::function<void()> onAnother) override {
    instanceKey = key;
    Record(anotherRunning ? "ClaimSingleInstance: another runs" : "ClaimSingleInstance");
    if (!anotherRunning) anotherStart = std::move(onAnother);
    return !anotherRunning;
  }
  void ReleaseSingleInstance() override {
    anotherStart = nullptr;
    Record("ReleaseSingleInstance");
  }
  void OnEndRequest(std::function<void()> ending) override { endRequest = std::move(ending); }
  void OnDisplayLost(std::function<void()> lastWords) override {
    displayLost = std::move(lastWords);
  }
  platform::Version ProgramVersion() override { return {1, 2, 0}; }
};

inline FakeWindow::FakeWindow(FakePlatform& platform, const platform::WindowDesign& d,
                              platform::WindowEvents& e, int n)
    : design(d), events(e), number(n), width(d.width), height(d.height), platform_(platform) {
  for (const auto& control : design.controls) {
    captions[control.id] = control.caption;
    if (control.kind == platform::ControlKind::kPictureBox) {
      boxWidth[control.id] = 1890;  // the default skin's box: 126 × 39 pixels
      boxHeight[control.id] = 585;
    }
  }
}
inline void FakeWindow::Move(float l, float t, float w, float h) {
  left = l, top = t, width = w, height = h;
  platform_.Record("Move " + ShortestText(l) + "," + ShortestText(t) + " " + ShortestText(w) + "x" +
                   ShortestText(h));
}
inline void FakeWindow::SetVisible(bool v) {
  visible = v;
  platform_.Record(v ? "Show" : "Hide");
}
inline void FakeWindow::SetStacking(platform::Stacking stacking) {
  visible = true;
  const char* names[] = {"ordinary", "topmost", "top of band"};
  platform_.Record(std::string("Stacking ") + names[static_cast<int>(stacking)]);
}
inline void FakeWindow::BringToFront() {
  platform_.Record("BringToFront");
}
inline void FakeWindow::BeginDrag() {
  platform_.Record("BeginDrag");
}
inline bool FakeWindow::SetTextColour(platform::Colour c) {
  const bool ok = acceptsColours && platform::forms::ToRgb(c).has_value();
  platform_.Record("TextColour " + std::to_string(c) + (ok ? "" : " refused"));
  return ok;
}
inline bool FakeWindow::SetControlTextColour(int control, platform::Colour c) {
  const bool ok = acceptsColours && platform::forms::ToRgb(c).has_value();
  platform_.Record("ControlTextColour " + std::to_string(control) + " " + std::to_string(c) +
                   (ok ? "" : " refused"));
  return ok;
}
inline void FakeWindow::SetFontSize(float points) {
  platform_.Record("FontSize " + ShortestText(points));
}
inline void FakeWindow::SetCaption(int control, const std::string& text) {
  ++captionsSet;
  captions[control] = text;
  platform_.Record("Caption " + std::to_string(control) + " " + text);
}
inline void FakeWindow::SetControlFontSize(int control, float points) {
  platform_.Record("ControlFontSize " + std::to_string(control) + " " + ShortestText(points));
}
inline void FakeWindow::SetBarValue(int control, float value) {
  values[control] = value;
  platform_.Record("BarValue " + std::to_string(control) + " " + ShortestText(value));
}
inline void FakeWindow::ClearSurface() {
  surface.clear();
  ++clears;
  platform_.Record("ClearSurface");
}
inline void FakeWindow::SetTextPosition(float x, float y) {
  platform_.Record("TextPosition " + ShortestText(x) + "," + ShortestText(y));
}
inline void FakeWindow::Describe(const std::string& name, const std::string& description) {
  accessibleName = name;
  accessibleDescription = description;
}
inline void FakeWindow::Print(const std::string& text) {
  surface.push_back(text);
  platform_.Record("Print " + text);
}
inline void FakeWindow::RepaintNow() {
  platform_.Record("RepaintNow");
}
inline void FakeWindow::PaintPicture(int box, platform::TwipRect d, platform::TwipRect s) {
  platform_.Record("PaintPicture " + std::to_string(box) + " " + ShortestText(d.left) + "," +
                   ShortestText(d.top) + " " + ShortestText(d.width) + "x" +
                   ShortestText(d.height) + " from " + ShortestText(s.left) + "," +
                   ShortestText(s.top) + " " + ShortestText(s.width) + "x" +
                   ShortestText(s.height));
}
inline void FakeWindow::CopyPicture(int box, int w, int h, int sw, int sh) {
  platform_.Record("CopyPicture " + std::to_string(box) + " " + std::to_string(w) + "x" +
                   std::to_string(h) + " stretched " + std::to_string(sw) + "x" +
                   std::to_string(sh));
}
inline void FakeWindow::PopupMenu(const platform::Menu& shown) {
  menu = shown;
  ++popups;
  platform_.Record("PopupMenu");
  if (duringPopup) {
    auto run = std::move(duringPopup);
    run();
  }
}
inline const platform::MenuItem& FakeWindow::MenuItemFor(int command) const {
  for (const platform::MenuItem& item : menu)
    if (!item.separator && item.command == command) return item;
  ADD_FAILURE() << "no menu item gives command " << command;
  static const platform::MenuItem none;
  return none;
}
inline void FakeWindow::ShowModal() {
  visible = true;
  platform_.Record("ShowModal");
  if (platform_.duringModal) platform_.duringModal(*this);
  platform_.Record(loaded ? "ShowModal returned while open" : "ShowModal returned");
}
inline void FakeWindow::Close() {
  if (!loaded) return;
  events.OnClose();
  loaded = false;
  visible = false;
  platform_.Record("Close " + std::to_string(number));
}

inline bool FakeTray::Add(const std::string& text) {
  platform_.Record("TrayAdd " + text);
  if (shown) return false;
  shown = true;
  tip = platform::forms::TipText(text);
  return true;
}
inline bool FakeTray::SetToolTip(const std::string& text) {
  platform_.Record("TrayTip " + text);
  if (!shown) return false;
  tip = platform::forms::TipText(text);
  return true;
}
inline bool FakeTray::Remove() {
  platform_.Record("TrayRemove");
  const bool was = shown;
  shown = false;
  return was;
}

}  // namespace norvalume::testing
