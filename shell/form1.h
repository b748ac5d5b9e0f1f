#pragma once
// Form1, the status window: the monitor's window, its skin, label, bar, pop-up menu and dragging,
// the notification icon's events, and the always-on-top switch.
#include <memory>
#include <string>

#include "core/monitor.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "shell/tray_icon.h"

namespace norvalume::shell {

class Form1 final : public StatusWindow, public platform::FormEvents {
 public:
  // skin and icon: the default skin and the program icon, as file bytes.
  Form1(platform::Platform& platform, platform::FileSystem& files, const std::string& skin,
        const std::string& icon);

  // Raises the Load event: the start-up sequence.
  void Load() { monitor_.Load(); }

  platform::Form& Window() { return *form_; }

  // platform::FormEvents
  void Unload() override { monitor_.Unload(); }
  void Timer() override { monitor_.Timer1Tick(); }
  void MouseDown(int control, std::int16_t button, std::int16_t shift, float x, float y) override;
  void MouseMove(std::int16_t button, std::int16_t shift, float x, float y) override;
  void Click(int) override {}
  void KeyDown(std::int16_t, std::int16_t) override {}
  void MenuClick(int item) override;

  // StatusWindow (settings side)
  float WindowHeight() override { return form_->Height(); }
  float WindowWidth() override { return form_->Width(); }
  float WindowTop() override { return form_->Top(); }
  float WindowLeft() override { return form_->Left(); }
  float ScreenHeight() override { return platform_.ScreenHeight(); }
  float ScreenWidth() override { return platform_.ScreenWidth(); }
  bool SetForeColor(std::int32_t colour) override;
  bool LoadPicture(const std::string& path) override;
  void ShowMessage(const std::string& text) override;

  // StatusWindow (sequence side)
  void HideMenuRoot() override { form_->HideMenuBar(); }
  void SetSize(float width, float height) override;
  void SetPosition(float top, float left) override;
  void Show() override { form_->SetVisible(true); }
  void SetFontSize(float points) override;
  void SetLabelCaption(const std::string& text) override;
  void SetBarValue(float value) override;
  void ClearSurface() override { form_->Cls(); }
  void DrawBG() override;
  void SetTextPosition(float x, float y) override { form_->SetCurrentXY(x, y); }
  void Print(const std::string& text) override { form_->Print(text); }
  void RepaintNow() override { form_->Refresh(); }
  void SetTrayIcon(const std::string& text) override;
  void RemoveTrayIcon() override { tray_.Remove(); }
  void SetTopMost(std::int16_t mode) override;
  void EndProgram() override { platform_.End(); }

 private:
  void FormMouseDown(std::int16_t button);
  void AlwaysActiveClick();
  void VersionClick();

  platform::Platform& platform_;
  std::unique_ptr<platform::Form> form_;
  TrayIcon tray_;
  Monitor monitor_;
};

}  // namespace norvalume::shell
