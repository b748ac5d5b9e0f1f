/*
 * Turns the window's load, timer and unload events into calls on the window, the settings
 * functions and the state-file reader, which share one record. Loading fills that record and makes
 * the first refresh, ticks repeat the refresh once enough of them have passed, and unloading saves
 * the settings. Two flags keep ticks from refreshing too early and a second unload from saving
 * again.
 */
#include "core/monitor.h"

#include "core/state_file.h"
#include "core/status_texts.h"

namespace norvalume {

std::string MissingIniMessage(const std::string& lineBreak) {
  return "うぐぅ…探してるのに iniファイルが見つからないの…" + lineBreak + "どこかに落ちてない？";
}

void Monitor::Load() {
  record_.DEF_CR = "\r\n";
  window_.HideMenuRoot();
  record_.m_stCurrentIniFile = files_.ProgramFile(kIniFileName);
  if (!files_.IsOrdinaryFile(record_.m_stCurrentIniFile)) {
    window_.ShowMessage(MissingIniMessage(record_.DEF_CR));
    ended_ = true;
    window_.EndProgram();
    return;
  }
  GetFileName(record_, files_);
  GetBitBltSw(record_);
  GetForeColor(record_, window_);
  GetBGFileName(record_, window_, files_);
  if (ended_) return;  // unloaded while the skin message was open
  window_.DrawBG();
  SetInitPosition(record_, window_);
  SetPauseMin(record_);
  window_.SetSize(kWorkingWidth, kWorkingHeight);
  // "POSX" holds the top edge and "POSY" the left edge.
  window_.SetPosition(static_cast<float>(record_.m_nmPosX), static_cast<float>(record_.m_nmPosY));
  window_.Show();
  window_.SetFontSize(kFontPoints);
  window_.SetTrayIcon("");
  UpdateStatus();
  window_.SetTopMost(1);
  window_.RepaintNow();
  started_ = true;
}

void Monitor::Timer1Tick() {
  ++record_.nmIntervalCounter;
  // Ticks that fall into start-up's message boxes are counted, but refresh only a started program.
  if (!started_ || ended_) return;
  // With a pause of 5 and the counter at zero, four ticks only count and the fifth refreshes.
  if (record_.nmIntervalCounter >= record_.m_nmPauseMin) {
    UpdateStatus();
    record_.nmIntervalCounter = 0;
  }
}

void Monitor::UpdateStatus() {
  ReadStateFile(record_, files_);
  const std::string finish = RestTime(record_, files_);
  const StatusTexts texts = ComposeStatusTexts(record_.m_nmProgress, finish);
  window_.SetLabelCaption(texts.label);
  window_.SetBarValue(texts.bar);
  window_.SetTrayIcon(texts.tip);
  // Clearing also resets the text position, and the picture would cover text printed before it, so
  // the order is fixed.
  window_.ClearSurface();
  window_.DrawBG();
  window_.SetTextPosition(kFinishLineX, kFinishLineY);
  window_.Print(texts.finishLine);
}

void Monitor::Unload() {
  if (ended_) return;
  // Set before the calls below, so that an unload raised during them returns at once.
  ended_ = true;
  window_.RemoveTrayIcon();
  SaveConfigration(record_, window_);
  window_.EndProgram();
}

}  // namespace norvalume
