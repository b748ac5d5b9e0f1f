#include "shell/gadget.h"

#include "core/state_file.h"
#include "core/status_texts.h"

namespace norvalume::shell {

Gadget::Gadget(platform::Platform& platform, platform::FileSystem& files, const std::string& skin,
               const std::string& icon)
    : platform_(platform), files_(files), window_(platform, *this, skin, icon) {}

void Gadget::Start() {
  settingsPath_ = SettingsFilePath(files_);
  if (!files_.IsOrdinaryFile(settingsPath_)) {
    window_.ShowMessage(MissingSettingsMessage(kLineBreak));
    ended_ = true;
    platform_.EndProgram();
    return;
  }
  statePath_ = LoadStatePath(settingsPath_, files_);
  blitSkin_ = LoadDrawingMode(settingsPath_);
  if (const std::optional<std::int32_t> colour = LoadTextColour(settingsPath_))
    window_.ApplyTextColour(*colour);
  const std::string skin = LoadSkinPath(settingsPath_, files_);
  if (!skin.empty() && !window_.LoadSkin(skin)) window_.ShowMessage(InvalidSkinMessage(skin));
  if (ended_) return;  // closed while the skin message was open
  window_.DrawSkin(blitSkin_);
  // Centring uses the size the window still has from its design.
  platform::Window& w = window_.PlatformWindow();
  const StartPosition start = LoadStartPosition(
      settingsPath_, {w.Width(), w.Height()}, {platform_.ScreenWidth(), platform_.ScreenHeight()});
  refreshMinutes_ = LoadRefreshInterval(settingsPath_);
  window_.SetSize(kWorkingWidth, kWorkingHeight);
  window_.SetPosition(static_cast<float>(start.top), static_cast<float>(start.left));
  window_.Show();
  window_.SetFontSize(kFontPoints);
  window_.AddTrayIcon();
  Refresh();
  window_.SetAlwaysOnTop(true);
  window_.RepaintNow();
  started_ = true;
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

void Gadget::Refresh() {
  unit_ = ReadStateFile(statePath_, files_, unit_);
  const StatusTexts texts =
      ComposeStatusTexts(unit_.progress, FinishTimeText(unit_, statePath_, files_));
  window_.ShowPercent(texts.label);
  window_.SetBarValue(texts.bar);
  window_.SetTrayStatus(texts.tip);
  window_.Redraw(blitSkin_, texts.finishLine, kFinishLineX, kFinishLineY);
}

void Gadget::OnClosing() {
  if (ended_) return;
  ended_ = true;
  window_.RemoveTrayIcon();
  platform::Window& w = window_.PlatformWindow();
  SaveSettings(settingsPath_, {w.Top(), w.Left(), refreshMinutes_, statePath_});
  platform_.EndProgram();
}

}  // namespace norvalume::shell
