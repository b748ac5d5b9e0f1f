#include "shell/layout.h"

namespace norvalume::shell {

using platform::ControlDesign;
using platform::ControlKind;
using platform::FormDesign;

namespace {
ControlDesign Control(int id, ControlKind kind, platform::TwipRect rect, std::string caption = {}) {
  ControlDesign control;
  control.id = id;
  control.kind = kind;
  control.rect = rect;
  control.caption = std::move(caption);
  return control;
}
}  // namespace

FormDesign Form1Design(const std::string& skin, const std::string& icon) {
  FormDesign form;
  form.width = 4740;
  form.height = 1605;
  form.persistentSurface = true;
  form.tracksMouse = true;
  form.backColour = 0;
  form.foreColour = 16777215;
  form.timerMilliseconds = kTimerMilliseconds;
  form.icon = icon;

  ControlDesign label = Control(kLabel1, ControlKind::kLabel, {1560, 240, 615, 255});
  label.caption = "100%";
  label.alignRight = true;
  label.transparent = true;
  ControlDesign bar = Control(kProgressBar1, ControlKind::kProgressBar, {600, 480, 1575, 165});
  ControlDesign picture = Control(kPicture1, ControlKind::kPictureBox, {2640, 960, 1890, 585});
  picture.picture = skin;
  form.controls = {label, bar, picture};

  form.menu = {
      {mnAlwaysActive, "常に手前(&T)", true},
      {mnMiniSize, "最小化(&N)", false},
      {mnSeparate1, "-", false},
      {mnVersion, "ﾊﾞｰｼﾞｮﾝ情報'(&A)", false},
      {mnSeparate2, "-", false},
      {mnExit, "終了(&X)", false},
  };
  return form;
}

FormDesign Form2Design() {
  FormDesign form;
  form.width = 4455;
  form.height = 1710;
  form.centred = true;
  platform::Font gothic;
  gothic.face = "ＭＳ Ｐゴシック";
  gothic.charset = 128;
  ControlDesign frame = Control(kFrame1, ControlKind::kFrame, {120, 120, 4215, 1455});
  ControlDesign what = Control(kAboutLabel1, ControlKind::kLabel, {120, 240, 3135, 255});
  what.caption = "SETI@home for DOS 状況表示ツール";
  ControlDesign name = Control(kAboutLabel2, ControlKind::kLabel, {240, 480, 2655, 495});
  name.caption = "Norvalume";
  name.font = gothic;
  name.font.points = 21.75f;
  name.font.bold = true;
  name.font.italic = true;
  ControlDesign version = Control(kAboutLabel3, ControlKind::kLabel, {3000, 720, 975, 255});
  ControlDesign credit = Control(kAboutLabel4, ControlKind::kLabel, {1680, 1080, 2295, 255});
  credit.caption = "Written by the Norvalume developers";
  credit.font = gothic;
  credit.font.points = 9;
  credit.font.italic = true;
  for (ControlDesign* label : {&what, &name, &version, &credit}) label->inFrame = true;
  form.controls = {frame, what, name, version, credit};
  return form;
}

}  // namespace norvalume::shell
