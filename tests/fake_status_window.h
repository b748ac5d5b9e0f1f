/*
 * Stands in for a real window by writing each command as a line of text and drawing nothing. Size
 * and position are also kept, so a getter called after SetSize or SetPosition answers with the new
 * values. The getters leave no line in the record. Two public flags, set before the call they
 * affect, make a picture or a colour be refused.
 */
#pragma once
// A status window that records every call the sequence makes, as one text each, in order.
#include <string>
#include <vector>

#include "core/monitor.h"
#include "core/number_text.h"

namespace norvalume::testing {

class FakeStatusWindow final : public StatusWindow {
 public:
  std::vector<std::string> calls;
  // At 15 twips a pixel this is 316 by 107 pixels, since 4740 / 15 = 316 and 1605 / 15 = 107.
  float width = 4740, height = 1605, top = 0, left = 0;  // twips; created at the design size
  float screenWidth = 15360, screenHeight = 11520;       // 1024 × 768 pixels at 15 twips
  bool pictureLoads = true;
  bool colourAccepted = true;

  float WindowHeight() override { return height; }
  float WindowWidth() override { return width; }
  float WindowTop() override { return top; }
  float WindowLeft() override { return left; }
  float ScreenHeight() override { return screenHeight; }
  float ScreenWidth() override { return screenWidth; }
  // Both ends of the range are accepted: 16777215 (0xFFFFFF) passes, while 16777216 and -1 return
  // false. A refused call is still recorded, with " refused" after the number.
  bool SetForeColor(std::int32_t colour) override {
    const bool ok = colourAccepted && colour >= 0 && colour <= 0xFFFFFF;
    calls.push_back("SetForeColor " + std::to_string(colour) + (ok ? "" : " refused"));
    return ok;
  }
  bool LoadPicture(const std::string& path) override {
    calls.push_back("LoadPicture " + path + (pictureLoads ? "" : " refused"));
    return pictureLoads;
  }
  void ShowMessage(const std::string& text) override { calls.push_back("ShowMessage " + text); }
  void HideMenuRoot() override { calls.push_back("HideMenuRoot"); }
  void SetSize(float w, float h) override {
    width = w;
    height = h;
    calls.push_back("SetSize " + ShortestText(w) + "x" + ShortestText(h));
  }
  // Takes top before left, the reverse of the x, y order in SetTextPosition; both are floats, so
  // swapped arguments would compile.
  void SetPosition(float t, float l) override {
    top = t;
    left = l;
    calls.push_back("SetPosition top " + ShortestText(t) + " left " + ShortestText(l));
  }
  void Show() override { calls.push_back("Show"); }
  void SetFontSize(float points) override {
    calls.push_back("SetFontSize " + ShortestText(points));
  }
  void SetLabelCaption(const std::string& text) override { calls.push_back("Label " + text); }
  void SetBarValue(float value) override { calls.push_back("Bar " + ShortestText(value)); }
  void ClearSurface() override { calls.push_back("ClearSurface"); }
  void DrawBG() override { calls.push_back("DrawBG"); }
  void SetTextPosition(float x, float y) override {
    calls.push_back("TextPosition " + ShortestText(x) + "," + ShortestText(y));
  }
  void Print(const std::string& text) override { calls.push_back("Print " + text); }
  void RepaintNow() override { calls.push_back("RepaintNow"); }
  void SetTrayIcon(const std::string& text) override { calls.push_back("SetTrayIcon " + text); }
  void RemoveTrayIcon() override { calls.push_back("RemoveTrayIcon"); }
  void SetTopMost(std::int16_t mode) override {
    calls.push_back("SetTopMost " + std::to_string(mode));
  }
  // Returns to the caller like the other calls, so whatever runs after it is recorded too.
  void EndProgram() override { calls.push_back("EndProgram"); }
};

}  // namespace norvalume::testing
