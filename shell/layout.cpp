/*
 * Builds the descriptions of the two windows and the pop-up menu as plain values; nothing here
 * makes a window or opens a menu. StatusWindow hands its design to MakeWindow once, on
 * construction, and asks for a new menu at each opening, so check marks and greyed items follow
 * the state of that moment.
 */
#include "shell/layout.h"

#include "core/catalogue.h"

namespace norvalume::shell {

using platform::ControlDesign;
using platform::ControlKind;
using platform::WindowDesign;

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

WindowDesign StatusWindowDesign(const std::string& skin, const std::string& icon) {
  WindowDesign form;
  form.width = 4740;
  form.height = 1605;
  // Redraw skips drawing when nothing has changed, so the surface has to keep what was drawn last.
  form.persistentSurface = true;
  form.backColour = 0;
  form.foreColour = 16777215;
  form.timerMilliseconds = kMinuteMilliseconds;
  form.icon = icon;

  ControlDesign label = Control(kPercentLabel, ControlKind::kLabel, {1560, 240, 615, 255});
  label.caption = "100%";
  label.alignRight = true;
  label.transparent = true;
  // Shares its right edge with the percentage: 600 + 1575 and 1560 + 615 are both 2175.
  ControlDesign bar = Control(kProgressBar, ControlKind::kProgressBar, {600, 480, 1575, 165});
  // Starts at 2640, 960, past the working size of 2250 by 710: the box serves as the source the
  // skin is painted from.
  ControlDesign picture = Control(kSkinBox, ControlKind::kPictureBox, {2640, 960, 1890, 585});
  picture.picture = skin;
  form.controls = {label, bar, picture};

  return form;
}

platform::Menu StatusMenu(bool alwaysOnTop, bool canMinimise, const sources::HoldOffer& holds) {
  const auto item = [](MenuCommand command, Text caption, bool checked = false,
                       bool enabled = true) {
    return platform::MenuItem{static_cast<int>(command), Say(caption), checked, enabled};
  };
  platform::MenuItem separator;
  separator.separator = true;
  platform::Menu menu = {
      item(MenuCommand::kAlwaysOnTop, Text::kMenuAlwaysOnTop, alwaysOnTop),
      item(MenuCommand::kMinimise, Text::kMenuMinimise, false, canMinimise),
      separator,
  };
  // An offer without snooze adds nothing, even when gpu or resume is set; snooze and resume
  // without gpu add two items and a separator.
  if (holds.snooze) {
    menu.push_back(item(MenuCommand::kSnooze, Text::kMenuSnooze));
    if (holds.gpu) menu.push_back(item(MenuCommand::kSnoozeGpu, Text::kMenuSnoozeGpu));
    if (holds.resume) menu.push_back(item(MenuCommand::kResume, Text::kMenuResume));
    menu.push_back(separator);
  }
  menu.push_back(item(MenuCommand::kVersion, Text::kMenuAbout));
  menu.push_back(separator);
  menu.push_back(item(MenuCommand::kExit, Text::kMenuExit));
  return menu;
}

WindowDesign AboutBoxDesign() {
  WindowDesign form;
  form.width = 4455;
  form.height = 1710;
  form.centred = true;
  platform::Font gothic;
  gothic.face = "ＭＳ Ｐゴシック";
  gothic.japanese = true;
  ControlDesign frame = Control(kAboutFrame, ControlKind::kFrame, {120, 120, 4215, 1455});
  ControlDesign what = Control(kAboutWhatLabel, ControlKind::kLabel, {120, 240, 3135, 255});
  what.caption = Say(Text::kAboutWhat);
  ControlDesign name = Control(kAboutNameLabel, ControlKind::kLabel, {240, 480, 2655, 495});
  name.caption = kProgramName;
  // A copy, so the size and bold set below do not reach the credit line.
  name.font = gothic;
  name.font.points = 21.75f;
  name.font.bold = true;
  name.font.italic = true;
  ControlDesign version = Control(kAboutVersionLabel, ControlKind::kLabel, {3000, 720, 975, 255});
  ControlDesign credit = Control(kAboutCreditLabel, ControlKind::kLabel, {1680, 1080, 2295, 255});
  credit.caption = Say(Text::kAboutCredit);
  credit.font = gothic;
  credit.font.points = 9;
  credit.font.italic = true;
  // Pointers, so that the labels themselves change; this has to come before form.controls copies
  // them.
  for (ControlDesign* label : {&what, &name, &version, &credit}) label->inFrame = true;
  form.controls = {frame, what, name, version, credit};
  return form;
}

}  // namespace norvalume::shell
