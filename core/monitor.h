#pragma once
// The spine of the program: the start-up sequence, the one-minute tick with its periodic refresh,
// and the shutdown, run from the status window's Load, Timer and Unload events.
#include <cstdint>
#include <string>

#include "core/status_record.h"
#include "platform/file_system.h"
#include "settings/settings.h"

namespace norvalume {

// What the sequence needs of the status window and the shell around it. Geometry is in twips.
class StatusWindow : public SettingsHost {
 public:
  // Takes the menu root mnTitle off the menu bar; it stays usable as the pop-up menu.
  virtual void HideMenuRoot() = 0;
  // Sets the window's outer width and height, in twips.
  virtual void SetSize(float width, float height) = 0;
  // Sets the window's top and left edges, in twips from the screen's top-left corner.
  virtual void SetPosition(float top, float left) = 0;
  // Makes the window visible.
  virtual void Show() = 0;
  // Font size of printed text and of Label1, in points.
  virtual void SetFontSize(float points) = 0;
  // Caption of Label1.
  virtual void SetLabelCaption(const std::string& text) = 0;
  // Value of ProgressBar1, 0 … 100.
  virtual void SetBarValue(float value) = 0;
  // Fills the drawing surface with the back colour and puts the text position back to 0, 0.
  virtual void ClearSurface() = 0;
  // Paints the skin picture onto the drawing surface.
  virtual void DrawBG() = 0;
  // Where the next printed text begins, in twips from the window's top-left corner.
  virtual void SetTextPosition(float x, float y) = 0;
  // Prints text at the text position in the window's font and text colour, with no background.
  virtual void Print(const std::string& text) = 0;
  // Repaints the window from its drawing surface at once.
  virtual void RepaintNow() = 0;
  // "" adds the tray icon with the program's name as tip; any other text replaces the tip.
  virtual void SetTrayIcon(const std::string& text) = 0;
  // Removes the tray icon.
  virtual void RemoveTrayIcon() = 0;
  // Stacking mode 0 ordinary, 1 topmost.
  virtual void SetTopMost(std::int16_t mode) = 0;
  // Ends the program at once: no further event reaches the monitor.
  virtual void EndProgram() = 0;
};

inline constexpr float kWorkingWidth = 2250.0f;  // twips
inline constexpr float kWorkingHeight = 710.0f;
inline constexpr float kFinishLineX = 500.0f;
inline constexpr float kFinishLineY = 40.0f;
inline constexpr float kFontPoints = 9.0f;

// The message shown when the settings file is missing (its two lines joined by DEF_CR).
std::string MissingIniMessage(const std::string& lineBreak);

class Monitor {
 public:
  Monitor(StatusWindow& window, platform::FileSystem& files) : window_(window), files_(files) {}

  void Load();        // the Load event of Form1
  void Timer1Tick();  // the Timer event of Timer1
  void Unload();      // the Unload event of Form1, whatever caused it
  void UpdateStatus();

  const StatusRecord& Record() const { return record_; }

 private:
  StatusWindow& window_;
  platform::FileSystem& files_;
  StatusRecord record_;
  bool started_ = false;  // start-up has run to its end
  bool ended_ = false;    // the program has been ended; no event does anything any more
};

}  // namespace norvalume
