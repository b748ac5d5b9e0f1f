#pragma once
// The status window: the skin with the percentage, the bar and the finish line over it; its
// pop-up menu and dragging; its notification-area icon and what presses on it do.
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "sources/source.h"

namespace norvalume::shell {

class StatusWindow final : public platform::WindowEvents {
 public:
  // What the window asks of the program around it.
  class Owner {
   public:
    virtual ~Owner() = default;
    // A minute has passed.
    virtual void OnMinuteTick() = 0;
    // The window is closing, whatever caused it; the program ends.
    virtual void OnClosing() = 0;
    // The menu asked the clients watched for a snooze or to compute again.
    virtual void OnHoldChoice(sources::HoldCommand /*command*/) {}
  };

  // skin and icon: the default skin and the program icon, as file bytes. The window is hidden.
  StatusWindow(platform::Platform& platform, Owner& owner, const std::string& skin,
               const std::string& icon);

  platform::Window& PlatformWindow() { return *window_; }

  // Sets the colour of the printed text and the percentage; a value that is no colour gives white.
  void ApplyTextColour(std::int32_t colour);
  // Replaces the skin by the picture in a file; false when it is no picture (the skin stays).
  bool LoadSkin(const std::string& path);
  // Paints the skin onto the drawing surface: painted scaled, or copied with blits.
  void DrawSkin(bool blit);
  // The window's outer size and its top and left edges, in twips.
  void SetSize(float width, float height);
  void SetPosition(float top, float left);
  // Moves the window onto the nearest screen when less than 20 × 20 pixels of it can be seen.
  void KeepOnScreen();
  void Show();
  // Shown and brought to the front, hidden or not: another start asked for this gadget.
  void ShowForAnotherStart();
  // Size of the printed text and of the percentage, in points.
  void SetFontSize(float points);
  void ShowPercent(const std::string& text);
  void SetBarValue(float value);
  // Clears the surface, paints the skin again and prints line at x, y twips over it; nothing when
  // that is what the surface shows already.
  void Redraw(bool blit, const std::string& line, float x, float y);
  void RepaintNow();
  // The always-on-top switch: the window joins or leaves the topmost band, and is shown.
  void SetAlwaysOnTop(bool on);
  // The notification-area icon: shown with the program's name as tip, the status after the name
  // (set again only when it changes).
  void AddTrayIcon();
  void SetTrayStatus(const std::string& text);
  void RemoveTrayIcon();
  // Tells the user of something that happened (a popup or a balloon), without waiting.
  void Notify(const platform::Notification& notification);
  // Whether the icon asks for attention, and the latest event said (set again only on a change).
  void SetTrayAttention(bool needed, const std::string& latest);
  // Which snooze and resume items the menu offers from now on.
  void OfferHolds(const sources::HoldOffer& holds) { holds_ = holds; }
  // A modal message titled with the program's name.
  void ShowMessage(const std::string& text);

  // platform::WindowEvents
  void OnClose() override { owner_.OnClosing(); }
  void OnTimer() override { owner_.OnMinuteTick(); }
  void OnMousePress(int control, platform::MouseButton button) override;
  void OnMenuKey() override;
  void OnMenuChoice(int command) override;
  void OnTrayPress(platform::MouseButton button) override;
  void OnScaleChanged() override;

 private:
  struct PrintedLine {
    std::string text;
    float x, y;
  };
  void OpenMenu();
  void Minimise();
  void ShowAboutBox();

  platform::Platform& platform_;
  Owner& owner_;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<platform::Tray> tray_;  // after window_: it goes first, its owner after
  bool alwaysOnTop_ = true;   // the menu's switch; the window starts in the topmost band
  sources::HoldOffer holds_;  // none until a reading offers them
  // What the surface shows, to draw it again at another scale.
  bool blit_ = false;
  bool skinDrawn_ = false;
  std::optional<PrintedLine> line_;
  std::optional<std::string> tip_;                         // the status in the icon's tip
  std::optional<std::pair<bool, std::string>> attention_;  // as the icon was last told
};

}  // namespace norvalume::shell
