#pragma once
// The Linux edition's platform on Qt 6 Widgets, for X11 and Wayland: windows (qt_window), the
// notification-area icon (qt_tray), message boxes and the event loop. Twips come from the primary
// screen's logical dpi.
#include <QApplication>
#include <memory>
#include <mutex>

#include "platform/platform.h"
#include "platform/qt/qt_session.h"

namespace norvalume::platform::qt {

class QtPlatform final : public Platform {
 public:
  QtPlatform(int& argc, char** argv);
  ~QtPlatform() override;

  std::unique_ptr<Window> MakeWindow(const WindowDesign& design, WindowEvents& events) override;
  std::unique_ptr<Tray> MakeTray(Window& owner) override;
  void ShowMessageBox(const std::string& text, const std::string& title) override;
  void RunPendingEvents() override;
  void RunEventsUntil(int milliseconds, const std::function<bool()>& done) override;
  void RunInBackground(std::function<std::function<void()>()> work) override;
  void EndProgram(int exitStatus) override;
  int Run() override;
  float TwipsPerPixelX() override;
  float TwipsPerPixelY() override;
  float ScreenWidth() override;
  float ScreenHeight() override;
  std::vector<ScreenArea> Screens() override;
  bool ClaimSingleInstance(const std::string& key, std::function<void()> onAnotherStart) override;
  void ReleaseSingleInstance() override { session_.ReleaseSingleInstance(); }
  void OnEndRequest(std::function<void()> ending) override {
    session_.OnEndRequest(std::move(ending));
  }
  void OnDisplayLost(std::function<void()> lastWords) override {
    session_.OnDisplayLost(std::move(lastWords));
  }
  Version ProgramVersion() override;

  bool Ended() const { return ended_; }

 private:
  QApplication app_;
  Session session_;  // after app_: it listens in app_'s event loop
  bool ended_ = false;
  int exitStatus_ = 0;
  // Whether app_ still takes posted events; background threads check it under its lock.
  struct Liveness {
    std::mutex lock;
    bool alive = true;
  };
  std::shared_ptr<Liveness> liveness_ = std::make_shared<Liveness>();
};

}  // namespace norvalume::platform::qt
