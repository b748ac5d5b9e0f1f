#pragma once
// The gadget's sequence: start-up, the minute tick with its periodic refresh, and the shutdown.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/status_texts.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "shell/status_window.h"
#include "sources/source.h"
#include "system/file_system.h"

namespace norvalume::shell {

inline constexpr float kWorkingWidth = 2250.0f;  // twips
inline constexpr float kWorkingHeight = 710.0f;
inline constexpr float kFinishLineX = 500.0f;
inline constexpr float kFinishLineY = 40.0f;
inline constexpr float kFontPoints = 9.0f;
inline constexpr int kFirstReadingMilliseconds = 300;  // how long the window waits to show with it

class Gadget final : public StatusWindow::Owner {
 public:
  // skin and icon: the default skin and the program icon, as file bytes.
  Gadget(platform::Platform& platform, system::FileSystem& files, const std::string& skin,
         const std::string& icon);
  // Takes back what it asked the platform to call.
  ~Gadget() override;
  Gadget(const Gadget&) = delete;
  Gadget& operator=(const Gadget&) = delete;

  // Reads the settings, shows the window and its icon, and refreshes once. Without a settings
  // file it only tells the user so, and ends the program.
  void Start();
  // The same with the settings file where settings says (--settings PATH).
  void Start(const SettingsFile& settings);
  // Asks the source off the window's thread, and shows what it found when it is back; a refresh
  // asked for while one is still out is not asked again.
  void Refresh();

  // Asked to end from outside (a signal, the session ending): the same as the exit item.
  void OnEndRequest();
  // The display is gone: the settings are saved with the place last known, and nothing else.
  void OnDisplayLost();

  // StatusWindow::Owner
  void OnMinuteTick() override;
  void OnClosing() override;
  void OnHoldChoice(sources::HoldCommand command) override;

  StatusWindow& Window() { return window_; }
  const std::string& StatePath() const { return statePath_; }
  std::int32_t RefreshMinutes() const { return refreshMinutes_; }
  std::int32_t TicksSinceRefresh() const { return ticksSinceRefresh_; }
  // A refresh is out: asked for, not yet shown.
  bool Refreshing() const { return refreshing_; }

 private:
  // What the exit writes: the place only where the window system can tell it.
  SavedSettings ToSave();
  // A later start asked this one to show itself.
  void OnAnotherStart();
  // What the settings say to watch.
  std::shared_ptr<sources::Source> MakeSource();
  // Loads [NOTIFY] and the record of what was said before.
  void StartNotices();
  void Show(const sources::Reading& reading, const std::vector<platform::Notification>& news,
            bool attention);
  // Sends command to the clients off the window's thread; then says which did not do it, and
  // refreshes to show what they do now.
  void Hold(sources::HoldCommand command);
  void HoldDone(const std::vector<std::string>& refused);
  // The percentage, the bar, the tip's status and the finish line.
  void ShowTexts(const StatusTexts& texts);

  platform::Platform& platform_;
  system::FileSystem& files_;
  StatusWindow window_;
  SettingsFile settingsFile_;
  std::string statePath_;
  bool statePathWhole_ = true;  // else the exit leaves FILE's line as the user wrote it
  bool blitSkin_ = false;
  std::int32_t refreshMinutes_ = 0;
  std::int32_t ticksSinceRefresh_ = 0;
  std::shared_ptr<sources::Source> source_;  // shared with the refresh out, if any
  struct Notices;
  std::shared_ptr<Notices> notices_;  // the same: the refresh finds what to tell
  bool refreshing_ = false;           // a refresh or a command is out: the source is busy
  std::optional<sources::HoldCommand> pendingHold_;  // chosen while the source was busy
  struct FirstReading {
    sources::Reading reading;
    std::vector<platform::Notification> news;
    bool attention = false;
  };
  std::optional<FirstReading> firstReading_;  // in before the window was shown
  std::string latestEvent_;                   // the summary of the last thing told
  std::shared_ptr<Gadget*> self_ = std::make_shared<Gadget*>(this);  // emptied when gone
  bool claimed_ = false;              // this is the one gadget for its settings file
  bool started_ = false;              // start-up has run to its end
  bool anotherStartWaiting_ = false;  // a later start asked during start-up
  bool ended_ = false;                // the program has been ended; no event does anything any more
};

}  // namespace norvalume::shell
