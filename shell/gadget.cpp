#include "shell/gadget.h"

#include "core/catalogue.h"
#include "core/status_texts.h"
#include "notices/notice_settings.h"
#include "notices/notice_texts.h"
#include "notices/said_record.h"
#include "sources/source_choice.h"
#include "system/clock.h"
#include "system/debug_log.h"
#include "system/hashed_name.h"
#include "system/profile.h"

namespace norvalume::shell {
namespace {

// A file-name-safe key for the settings file, the same for every spelling of its path: one gadget
// runs for each.
std::string InstanceKey(system::FileSystem& files, const std::string& settingsPath) {
  return "norvalume-" + system::HashedName(files.FileIdentity(settingsPath));
}

// How each notice is shown: failures critical, stalls and lateness warnings.
platform::Notification NotificationFor(const notices::Notice& notice, std::int64_t now) {
  using notices::EventKind;
  using Urgency = platform::Notification::Urgency;
  const notices::NoticeText text = notices::ComposeNoticeText(notice, now);
  platform::Notification n{notice.subject, text.summary, text.body, Urgency::kNormal, {}};
  if (notice.cleared) return n;
  if (notice.kind == EventKind::kFinished) n.category = "transfer.complete";
  if (notice.kind == EventKind::kFailed) {
    n.urgency = Urgency::kCritical;
    n.category = "transfer.error";
  }
  if (notice.kind == EventKind::kStalled || notice.kind == EventKind::kLate)
    n.urgency = Urgency::kWarning;
  return n;
}

}  // namespace

// The rules and the record they keep, used by one refresh at a time, off the window's thread.
struct Gadget::Notices {
  Notices(const notices::NoticeSettings& settings, system::FileSystem& fileSystem,
          std::string recordPath)
      : files(fileSystem),
        path(std::move(recordPath)),
        said(notices::LoadSaidRecord(files, path)),
        rules(settings, said) {}
  // What the reading, made at now, gives to say; the record is written once for all of it.
  std::vector<notices::Notice> Observe(const sources::Reading& reading, std::int64_t now) {
    std::vector<notices::Notice> news = rules.Observe(reading, now);
    notices::SaveSaidRecord(files, path, said);
    return notices::GroupNotices(std::move(news));
  }
  system::FileSystem& files;
  const std::string path;
  notices::SaidRecord said;
  notices::EventRules rules;
};

Gadget::Gadget(platform::Platform& platform, system::FileSystem& files, const std::string& skin,
               const std::string& icon)
    : platform_(platform), files_(files), window_(platform, *this, skin, icon) {}

Gadget::~Gadget() {
  *self_ = nullptr;  // a refresh still out finds nobody to show it
  platform_.OnEndRequest({});
  platform_.OnDisplayLost({});
  if (claimed_) platform_.ReleaseSingleInstance();
}

void Gadget::Start() {
  Start(LocateSettings(files_));
}

void Gadget::Start(const SettingsFile& settings) {
  settingsFile_ = settings;
  const SettingsState state = PrepareSettings(settingsFile_, files_);
  if (state == SettingsState::kMissing) {
    window_.ShowMessage(MissingSettingsMessage(kLineBreak));
    ended_ = true;
    platform_.EndProgram(1);  // the gadget could not start
    return;
  }
  if (!platform_.ClaimSingleInstance(InstanceKey(files_, settingsFile_.path),
                                     [this] { OnAnotherStart(); })) {
    ended_ = true;  // the running gadget shows itself; this start writes nothing
    platform_.EndProgram(0);
    return;
  }
  claimed_ = true;
  // The one gadget of this settings file: what saves cut short left beside it is nobody's now.
  files_.RecoverInterruptedSaves(settingsFile_.path);
  files_.RecoverInterruptedSaves(notices::SaidRecordPath(settingsFile_.path));
  // Installed, with nowhere to keep the settings: said once, and the gadget runs on its defaults.
  if (state == SettingsState::kUnwritable)
    window_.ShowMessage(UnwritableSettingsMessage(settingsFile_.path));
  platform_.OnEndRequest([this] { OnEndRequest(); });
  platform_.OnDisplayLost([this] { OnDisplayLost(); });
  statePath_ = LoadStatePath(settingsFile_.path, settingsFile_.defaultStatePath);
  statePathWhole_ = StatePathReadWhole(settingsFile_.path);
  if (!statePathWhole_) system::LogDebug("FILE is longer than can be read: read cut, never saved");
  blitSkin_ = LoadDrawingMode(settingsFile_.path);
  if (const std::optional<std::int32_t> colour = LoadTextColour(settingsFile_.path))
    window_.ApplyTextColour(*colour);
  const std::string skin = LoadSkinPath(settingsFile_.path, files_);
  if (!skin.empty() && !window_.LoadSkin(skin)) window_.ShowMessage(InvalidSkinMessage(skin));
  if (ended_) return;  // closed while the skin message was open
  window_.DrawSkin(blitSkin_);
  // Centring uses the size the window still has from its design.
  platform::Window& w = window_.PlatformWindow();
  const StartPosition start =
      LoadStartPosition(settingsFile_.path, {w.Width(), w.Height()},
                        {platform_.ScreenWidth(), platform_.ScreenHeight()});
  refreshMinutes_ = LoadRefreshInterval(settingsFile_.path);
  source_ = MakeSource();
  StartNotices();
  window_.SetSize(kWorkingWidth, kWorkingHeight);
  window_.SetPosition(static_cast<float>(start.top), static_cast<float>(start.left));
  window_.KeepOnScreen();  // the file keeps its values; the exit writes where the window stands
  // The first reading is asked for before the window shows, and waited for a moment, so that the
  // window comes up with it; a slow one shows a neutral state until it is in.
  Refresh();
  platform_.RunEventsUntil(kFirstReadingMilliseconds, [this] { return !refreshing_ || ended_; });
  if (ended_) return;  // closed while waiting
  window_.Show();
  window_.SetFontSize(kFontPoints);
  window_.AddTrayIcon();
  started_ = true;
  if (firstReading_) {
    const FirstReading first = std::move(*firstReading_);
    firstReading_.reset();
    Show(first.reading, first.news, first.attention);
  } else {
    ShowTexts(WaitingStatusTexts());
  }
  window_.SetAlwaysOnTop(true);
  window_.RepaintNow();
  if (anotherStartWaiting_) OnAnotherStart();
}

void Gadget::OnAnotherStart() {
  // During start-up's messages the window is not yet placed, sized or skinned: shown at the end.
  if (!started_) {
    anotherStartWaiting_ = true;
    return;
  }
  anotherStartWaiting_ = false;
  if (!ended_) window_.ShowForAnotherStart();
}

void Gadget::OnMinuteTick() {
  ++ticksSinceRefresh_;
  // Ticks that fall into start-up's message boxes are counted, but refresh only a started gadget.
  if (!started_ || ended_) return;
  if (ticksSinceRefresh_ >= refreshMinutes_) {
    Refresh();
    ticksSinceRefresh_ = 0;
  }
}

std::shared_ptr<sources::Source> Gadget::MakeSource() {
  sources::ChosenSource chosen = sources::ChooseSource(settingsFile_.path, statePath_, files_);
  for (const std::string& entry : chosen.rejectedHosts)
    system::LogDebug("HOSTS: \"" + entry + "\" is no host[:port]; left out");
  if (chosen.hostsTooLong)
    system::LogDebug("HOSTS is longer than " + std::to_string(system::kLongestWholeValue) +
                     " bytes; it is not read");
  return std::move(chosen.source);
}

void Gadget::StartNotices() {
  std::vector<std::string> ignored;
  const notices::NoticeSettings settings = notices::LoadNoticeSettings(settingsFile_.path, ignored);
  for (const std::string& word : ignored)
    system::LogDebug("EVENTS: \"" + word + "\" is no event; left out");
  notices_ =
      std::make_shared<Notices>(settings, files_, notices::SaidRecordPath(settingsFile_.path));
}

void Gadget::Refresh() {
  if (refreshing_ || !source_) return;
  refreshing_ = true;
  platform_.RunInBackground(
      [source = source_, notices = notices_, self = self_]() -> std::function<void()> {
        sources::Reading reading = source->Read();
        const std::int64_t now = system::UnixNow();
        std::vector<platform::Notification> news;
        for (const notices::Notice& notice : notices->Observe(reading, now))
          news.push_back(NotificationFor(notice, now));
        const bool attention = notices->rules.NeedsAttention();
        return [self, reading = std::move(reading), news = std::move(news), attention] {
          if (Gadget* gadget = *self) gadget->Show(reading, news, attention);
        };
      });
}

void Gadget::OnHoldChoice(sources::HoldCommand command) {
  if (ended_ || !source_) return;
  // The source takes one call at a time: a command waits for the refresh that is out.
  if (refreshing_) {
    pendingHold_ = command;
    return;
  }
  Hold(command);
}

void Gadget::Hold(sources::HoldCommand command) {
  refreshing_ = true;
  platform_.RunInBackground([source = source_, command, self = self_]() -> std::function<void()> {
    std::vector<std::string> refused = source->Hold(command);
    return [self, refused = std::move(refused)] {
      if (Gadget* gadget = *self) gadget->HoldDone(refused);
    };
  });
}

void Gadget::HoldDone(const std::vector<std::string>& refused) {
  refreshing_ = false;
  if (ended_) return;
  if (!refused.empty()) {
    std::string hosts;
    for (const std::string& line : refused) {
      if (!hosts.empty()) hosts += '\n';
      hosts += line;
    }
    window_.ShowMessage(Say(Text::kHoldRefused, {{"hosts", hosts}}));
    if (ended_) return;  // closed while the message was open
  }
  Refresh();
}

void Gadget::Show(const sources::Reading& reading, const std::vector<platform::Notification>& news,
                  bool attention) {
  refreshing_ = false;
  if (ended_) return;
  window_.OfferHolds(reading.holds);
  if (pendingHold_) {
    const sources::HoldCommand command = *pendingHold_;
    pendingHold_.reset();
    Hold(command);
  }
  if (!started_) {  // in before the window and its icon are up: shown with them
    firstReading_ = FirstReading{reading, news, attention};
    return;
  }
  for (const platform::Notification& n : news) window_.Notify(n);
  if (!news.empty()) latestEvent_ = news.back().summary;
  window_.SetTrayAttention(attention, latestEvent_);
  ShowTexts(reading.texts);
}

void Gadget::ShowTexts(const StatusTexts& texts) {
  window_.ShowPercent(texts.label);
  window_.SetBarValue(texts.bar);
  window_.SetTrayStatus(texts.tip);
  window_.Redraw(blitSkin_, texts.finishLine, kFinishLineX, kFinishLineY);
}

void Gadget::OnEndRequest() {
  window_.PlatformWindow().Close();  // raises OnClosing once
}

void Gadget::OnDisplayLost() {
  if (ended_ || !started_) return;
  ended_ = true;
  SaveSettings(settingsFile_.path, ToSave());
}

void Gadget::OnClosing() {
  if (ended_) return;
  ended_ = true;
  window_.RemoveTrayIcon();
  // Closed during start-up (while its message box was open): nothing was loaded to save yet.
  if (started_) SaveSettings(settingsFile_.path, ToSave());
  platform_.EndProgram(0);
}

SavedSettings Gadget::ToSave() {
  platform::Window& w = window_.PlatformWindow();
  std::optional<StartPosition> place;
  if (w.PositionKnown()) place = StartPosition{WholeTwips(w.Top()), WholeTwips(w.Left())};
  if (!statePathWhole_) return {place, refreshMinutes_, std::nullopt};
  return {place, refreshMinutes_, statePath_};
}

}  // namespace norvalume::shell
