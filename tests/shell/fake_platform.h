/*
 * Stands in for the window system, so that shell code runs without a desktop and its calls can be
 * compared as text. FakePlatform makes each FakeForm, and both append to the one calls list, which
 * therefore shows the order of form and platform calls together. Captions, values and check marks
 * are not recorded there; they are kept as state on the form. A form holds references to its
 * platform and to its events, so both must outlive it.
 */
#pragma once
// A platform that records every call as a line of text and lets a test fire the events a real
// one would raise (timer ticks, mouse presses, menu choices, icon notifications) by hand.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "platform/platform.h"

namespace norvalume::testing {

// FakeForm keeps a reference to the platform and FakePlatform constructs forms, so one has to be
// declared ahead. The FakeForm bodies that call Record stand after both classes for the same
// reason.
class FakePlatform;

class FakeForm final : public platform::Form {
 public:
  FakeForm(FakePlatform& platform, const platform::FormDesign& design, platform::FormEvents& events,
           platform::Handle hwnd);

  platform::FormDesign design;
  platform::FormEvents& events;
  platform::Handle hwnd;
  float left = 0, top = 0, width, height;
  bool visible = false;
  // Cleared by Unload alone; hiding a form leaves it loaded.
  bool loaded = true;
  // These maps are read with operator[], so an id the design does not have reads as empty, false
  // or 0 instead of failing.
  std::map<int, std::string> captions;
  std::map<int, bool> checked;
  std::map<int, float> values;
  std::map<int, float> boxWidth, boxHeight;
  // Only Print adds to this. Pictures and blits show up in the platform's calls alone.
  std::vector<std::string> surface;   // what was drawn since the last Cls
  std::function<void()> duringPopup;  // runs while the pop-up menu is open
  int popups = 0;

  // The handles are plain numbers counted up from hwnd, so a recorded call tells which object it
  // meant. For the first form, 4096, the icon is 4097, the surface 4098 and the picture of control
  // 3 is 4096 + 10 + 3 = 4109.
  platform::Handle WindowHandle() override { return hwnd; }
  platform::Handle IconHandle() override { return hwnd + 1; }
  platform::Handle SurfaceDC() override { return hwnd + 2; }
  platform::Handle PictureDC(int control) override {
    return hwnd + 10 + static_cast<platform::Handle>(control);
  }
  float Left() override { return left; }
  float Top() override { return top; }
  float Width() override { return width; }
  float Height() override { return height; }
  void Move(float l, float t, float w, float h) override;
  bool Visible() override { return visible; }
  void SetVisible(bool v) override;
  bool SetForeColour(platform::Colour colour) override;
  void SetFontSize(float points) override;
  void Cls() override;
  void SetCurrentXY(float x, float y) override;
  void Print(const std::string& text) override;
  void Refresh() override;
  void PaintPicture(int box, platform::TwipRect d, platform::TwipRect s) override;
  void SetCaption(int control, const std::string& text) override { captions[control] = text; }
  bool SetControlForeColour(int control, platform::Colour colour) override;
  void SetControlFontSize(int, float) override {}
  void SetValue(int control, float value) override { values[control] = value; }
  float ControlWidth(int control) override { return boxWidth[control]; }
  float ControlHeight(int control) override { return boxHeight[control]; }
  // Loading fails whatever the path, and leaves no record.
  bool LoadPicture(int, const std::string&) override { return false; }
  void HideMenuBar() override;
  bool Checked(int item) override { return checked[item]; }
  void SetChecked(int item, bool value) override { checked[item] = value; }
  void PopupMenu() override;
  void ShowModal() override;
  void Unload() override;

 private:
  FakePlatform& platform_;
};

class FakePlatform final : public platform::Platform {
 public:
  std::vector<std::string> calls;
  // SetWindowPos walks these pointers and nothing takes one out, so the forms must stay alive for
  // as long as it may be called.
  std::vector<FakeForm*> forms;  // every form created, in order; owned by the shell
  std::vector<platform::NotifyIconDataA> notifications;
  // Whole copies of the records, for the fields that the text in calls leaves out.
  std::vector<std::pair<std::uint32_t, platform::NotifyIconDataA>> notifyCalls;
  bool ended = false;
  float twipsPerPixel = 15;
  // Stays set after it has run, so it serves every modal form; the argument tells which one is
  // shown.
  std::function<void(FakeForm&)> duringModal;  // runs while a form is shown modally

  void Record(std::string call) { calls.push_back(std::move(call)); }

  std::unique_ptr<platform::Form> CreateForm(const platform::FormDesign& design,
                                             platform::FormEvents& events) override {
    // The number of forms made so far sets the handle: 0x1000 * 1 = 4096 for the first, 8192 for
    // the second. The steps leave room for the handles derived from each.
    auto form = std::make_unique<FakeForm>(*this, design, events, 0x1000 * (forms.size() + 1));
    forms.push_back(form.get());
    Record("CreateForm " + std::to_string(form->hwnd));
    return form;
  }
  void ShowMessageBox(const std::string& text, const std::string& title) override {
    Record("MessageBox " + title + ": " + text);
  }
  void DoEvents() override { Record("DoEvents"); }
  // Returns to its caller, so the code after a call to End still runs in a test.
  void End() override {
    ended = true;
    Record("End");
  }
  // There is no event loop: a test calls the form's events itself.
  int Run() override { return 0; }
  float TwipsPerPixelX() override { return twipsPerPixel; }
  float TwipsPerPixelY() override { return twipsPerPixel; }
  // 1024 × 768 pixels whatever the scale; at 15 twips per pixel that is 15360 × 11520.
  float ScreenWidth() override { return 1024 * twipsPerPixel; }
  float ScreenHeight() override { return 768 * twipsPerPixel; }
  platform::Version ProgramVersion() override { return {1, 2, 0}; }

  std::int32_t SetWindowPos(platform::Handle w, std::intptr_t after, int x, int y, int cx, int cy,
                            std::uint32_t flags) override {
    Record("SetWindowPos " + std::to_string(w) + " " + std::to_string(after) + " " +
           std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(cx) + " " +
           std::to_string(cy) + " " + std::to_string(flags));
    // The show flag makes a form visible without SetVisible, so no "Show" is recorded. The place
    // and size are recorded but do not change the form's own.
    for (FakeForm* f : forms) {
      if (f->hwnd == w && (flags & platform::kSwpShowWindow) != 0) f->visible = true;
    }
    return 1;
  }
  std::int32_t SetForegroundWindow(platform::Handle w) override {
    Record("SetForegroundWindow " + std::to_string(w));
    return 1;
  }
  std::int32_t ReleaseCapture() override {
    Record("ReleaseCapture");
    return 1;
  }
  std::intptr_t SendMessageA(platform::Handle w, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) override {
    // lParam must be the address of a 32-bit integer, as it is read here; a plain 0 would be a
    // null pointer. The value pointed to is recorded after "&", since an address would differ from
    // run to run.
    const auto* zero = reinterpret_cast<const std::int32_t*>(lParam);
    Record("SendMessageA " + std::to_string(w) + " " + std::to_string(message) + " " +
           std::to_string(wParam) + " &" + std::to_string(*zero));
    return 0;
  }
  std::int32_t Shell_NotifyIconA(std::uint32_t message, platform::NotifyIconDataA& data) override {
    notifyCalls.emplace_back(message, data);
    // The tip is read as a C string, so it must hold a NUL; what follows the NUL is seen only in
    // notifyCalls.
    Record("Shell_NotifyIconA " + std::to_string(message) + " " + std::string(data.szTip));
    return 1;
  }
  std::int32_t BitBlt(platform::Handle d, int x, int y, int w, int h, platform::Handle s, int sx,
                      int sy, std::uint32_t rop) override {
    Record("BitBlt " + std::to_string(d) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
           std::to_string(w) + "x" + std::to_string(h) + " from " + std::to_string(s) + " " +
           std::to_string(sx) + "," + std::to_string(sy) + " " + std::to_string(rop));
    return 1;
  }
  std::int32_t StretchBlt(platform::Handle d, int x, int y, int w, int h, platform::Handle s,
                          int sx, int sy, int sw, int sh, std::uint32_t rop) override {
    Record("StretchBlt " + std::to_string(d) + " " + std::to_string(x) + "," + std::to_string(y) +
           " " + std::to_string(w) + "x" + std::to_string(h) + " from " + std::to_string(s) + " " +
           std::to_string(sx) + "," + std::to_string(sy) + " " + std::to_string(sw) + "x" +
           std::to_string(sh) + " " + std::to_string(rop));
    return 1;
  }
};

inline FakeForm::FakeForm(FakePlatform& platform, const platform::FormDesign& s,
                          platform::FormEvents& e, platform::Handle h)
    : design(s), events(e), hwnd(h), width(s.width), height(s.height), platform_(platform) {
  for (const auto& item : design.menu) checked[item.id] = item.checked;
  for (const auto& control : design.controls) {
    captions[control.id] = control.caption;
    if (control.kind == platform::ControlKind::kPictureBox) {
      // Fixed at 15 twips per pixel: 126 × 15 = 1890 and 39 × 15 = 585. A test that changes
      // twipsPerPixel still gets these sizes.
      boxWidth[control.id] = 1890;  // the default skin's box: 126 × 39 pixels
      boxHeight[control.id] = 585;
    }
  }
}
inline void FakeForm::Move(float l, float t, float w, float h) {
  left = l, top = t, width = w, height = h;
  platform_.Record("Move " + ShortestText(l) + "," + ShortestText(t) + " " + ShortestText(w) + "x" +
                   ShortestText(h));
}
inline void FakeForm::SetVisible(bool v) {
  visible = v;
  platform_.Record(v ? "Show" : "Hide");
}
// The call is recorded even when the colour is refused: 16777215 is taken, 16777216 and -1 are
// not.
inline bool FakeForm::SetForeColour(platform::Colour c) {
  platform_.Record("ForeColour " + std::to_string(c));
  return c >= 0 && c <= 0xFFFFFF;
}
inline bool FakeForm::SetControlForeColour(int control, platform::Colour c) {
  platform_.Record("ControlForeColour " + std::to_string(control) + " " + std::to_string(c));
  return c >= 0 && c <= 0xFFFFFF;
}
inline void FakeForm::SetFontSize(float points) {
  platform_.Record("FontSize " + ShortestText(points));
}
inline void FakeForm::Cls() {
  surface.clear();
  platform_.Record("Cls");
}
inline void FakeForm::SetCurrentXY(float x, float y) {
  platform_.Record("CurrentXY " + ShortestText(x) + "," + ShortestText(y));
}
inline void FakeForm::Print(const std::string& text) {
  surface.push_back(text);
  platform_.Record("Print " + text);
}
inline void FakeForm::Refresh() {
  platform_.Record("Refresh");
}
inline void FakeForm::PaintPicture(int box, platform::TwipRect d, platform::TwipRect s) {
  platform_.Record("PaintPicture " + std::to_string(box) + " " + ShortestText(d.left) + "," +
                   ShortestText(d.top) + " " + ShortestText(d.width) + "x" +
                   ShortestText(d.height) + " from " + ShortestText(s.left) + "," +
                   ShortestText(s.top) + " " + ShortestText(s.width) + "x" +
                   ShortestText(s.height));
}
inline void FakeForm::HideMenuBar() {
  platform_.Record("HideMenuBar");
}
inline void FakeForm::PopupMenu() {
  ++popups;
  platform_.Record("PopupMenu");
  if (duringPopup) {
    // Moved to a local first, so that the running function can set duringPopup for the next menu
    // without destroying itself.
    auto run = std::move(duringPopup);
    run();
  }
}
inline void FakeForm::ShowModal() {
  visible = true;
  platform_.Record("ShowModal");
  // Nothing waits here: the modal time lasts as long as duringModal runs. It should unload the
  // form to end as a closed dialog does, giving "ShowModal", "Unload 4096", "ShowModal returned".
  // It must not destroy the form, which is still read below.
  if (platform_.duringModal) platform_.duringModal(*this);
  platform_.Record(loaded ? "ShowModal returned while loaded" : "ShowModal returned");
}
inline void FakeForm::Unload() {
  if (!loaded) return;
  // The handler runs while the form is still loaded and visible, and what it records comes before
  // the "Unload" line. It must not unload this form again, because loaded is cleared only
  // afterwards.
  events.Unload();
  loaded = false;
  visible = false;
  platform_.Record("Unload " + std::to_string(hwnd));
}

}  // namespace norvalume::testing
