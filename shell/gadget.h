#pragma once
// The gadget's sequence: start-up, the minute tick with its periodic refresh, and the shutdown.
#include <cstdint>
#include <string>

#include "core/work_unit.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "shell/status_window.h"

namespace norvalume::shell {

inline constexpr float kWorkingWidth = 2250.0f;  // twips
inline constexpr float kWorkingHeight = 710.0f;
inline constexpr float kFinishLineX = 500.0f;
inline constexpr float kFinishLineY = 40.0f;
inline constexpr float kFontPoints = 9.0f;

class Gadget final : public StatusWindow::Owner {
 public:
  // skin and icon: the default skin and the program icon, as file bytes.
  Gadget(platform::Platform& platform, platform::FileSystem& files, const std::string& skin,
         const std::string& icon);
  // Takes back what it asked the platform to call.
  ~Gadget() override;
  Gadget(const Gadget&) = delete;
  Gadget& operator=(const Gadget&) = delete;

  // Reads the settings, shows the window and its icon, and refreshes once. Without a settings
  // file it only tells the user so, and ends the program.
  void Start();
  // Reads the state file and shows what it says.
  void Refresh();

  // Asked to end from outside (a signal, the session ending): the same as the exit item.
  void OnEndRequest();
  // The display is gone: the settings are saved with the place last known, and nothing else.
  void OnDisplayLost();

  // StatusWindow::Owner
  void OnMinuteTick() override;
  void OnClosing() override;

  StatusWindow& Window() { return window_; }
  const WorkUnit& Unit() const { return unit_; }
  const std::string& StatePath() const { return statePath_; }
  std::int32_t RefreshMinutes() const { return refreshMinutes_; }
  std::int32_t TicksSinceRefresh() const { return ticksSinceRefresh_; }

 private:
  // What the exit writes: the place only where the window system can tell it.
  SavedSettings ToSave();

  platform::Platform& platform_;
  platform::FileSystem& files_;
  StatusWindow window_;
  SettingsFile settingsFile_;
  std::string statePath_;
  bool blitSkin_ = false;
  std::int32_t refreshMinutes_ = 0;
  std::int32_t ticksSinceRefresh_ = 0;
  WorkUnit unit_;
  bool claimed_ = false;  // this is the one gadget for its settings file
  bool started_ = false;  // start-up has run to its end
  bool ended_ = false;    // the program has been ended; no event does anything any more
};

}  // namespace norvalume::shell
