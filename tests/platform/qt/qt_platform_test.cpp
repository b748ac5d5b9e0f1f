// The Qt edition on the offscreen platform: what the shell relies on of each facility.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <fstream>
#include <functional>

#include "platform/qt/qt_form.h"
#include "platform/qt/qt_platform.h"
#include "resources/resources.h"
#include "shell/form1.h"
#include "shell/layout.h"
#include "temp_dir.h"

namespace norvalume::platform::qt {
namespace {

using shell::Form1;
using shell::kLabel1;
using shell::kProgressBar1;

class QtEdition : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "qt_platform_test";
    static char* argv[] = {name, nullptr};
    platform = new QtPlatform(argc, argv);
  }
  QtEdition() : files(dir.Path()) {}

  std::unique_ptr<Form1> Start(const std::string& settings) {
    dir.Write("Norvalume.ini", "[SYSTEM]\r\n" + settings);
    auto form = std::make_unique<Form1>(*platform, files, std::string(resources::kDefaultSkin),
                                        std::string(resources::kProgramIcon));
    form->Load();
    QApplication::processEvents();
    return form;
  }
  static QtForm& Qt(Form1& form) { return dynamic_cast<QtForm&>(form.Window()); }

  // Runs action once the next pop-up menu is open, then closes the menu.
  static void WhenMenuOpens(std::function<void(QMenu&)> action) {
    QTimer::singleShot(50, [action] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu != nullptr) {
        action(*menu);
        menu->close();
      }
    });
  }

  inline static QtPlatform* platform = nullptr;
  testing::TempDir dir;
  testing::ProgramDirFileSystem files;
};

TEST_F(QtEdition, StatusWindowGeometryFlagsAndTexts) {
  dir.Write("state.txt", "prog=0.123456\ncpu=3600\n");
  auto form = Start("POSX=3000\r\nPOSY=6000\r\n");
  QWidget* w = Qt(*form).Widget();
  EXPECT_EQ(platform->TwipsPerPixelX(), 15);  // 96 dpi
  EXPECT_EQ(w->geometry(), QRect(400, 200, 150, 47));
  EXPECT_EQ(form->Window().Left(), 6000);
  EXPECT_EQ(form->Window().Top(), 3000);
  EXPECT_EQ(form->Window().Width(), 2250);
  EXPECT_EQ(form->Window().Height(), 705);  // 47 whole pixels
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w->windowFlags() & Qt::Tool);  // no taskbar entry
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  auto* label = qobject_cast<QLabel*>(Qt(*form).ControlWidget(kLabel1));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "12.346%");
  EXPECT_EQ(label->geometry(), QRect(104, 16, 41, 17));
  EXPECT_TRUE(label->alignment() & Qt::AlignRight);
  EXPECT_EQ(Qt(*form).ControlWidget(kProgressBar1)->geometry(), QRect(40, 32, 105, 11));
  // The icon's tip carries the refresh's text.
  QSystemTrayIcon* icon =
      platform->Tray().Find(static_cast<std::uint32_t>(form->Window().WindowHandle()), 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->toolTip().startsWith("Norvalume[FinTime:"));
  EXPECT_TRUE(icon->toolTip().endsWith("][Now:12.346%]"));
  // Minimise hides; the stacking call shows again.
  form->MenuClick(shell::mnMiniSize);
  EXPECT_FALSE(w->isVisible());
  form->MenuClick(shell::mnAlwaysActive);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(w->geometry(), QRect(400, 200, 150, 47));
}

// Sum of the bar's lit pixels along its middle row.
double Lit(QWidget& bar) {
  const QImage image = bar.grab().toImage();
  double lit = 0;
  for (int x = 2; x < image.width() - 2; ++x)
    lit += qBlue(image.pixel(x, image.height() / 2)) / 255.0;
  return lit;
}

TEST_F(QtEdition, BarFillsTheFractionalShare) {
  auto form = Start("");
  QWidget& bar = *Qt(*form).ControlWidget(kProgressBar1);
  form->Window().SetValue(kProgressBar1, 0);
  const double empty = Lit(bar);
  form->Window().SetValue(kProgressBar1, 12);
  const double twelve = Lit(bar) - empty;
  form->Window().SetValue(kProgressBar1, 12.3456f);
  const double fraction = Lit(bar) - empty;
  form->Window().SetValue(kProgressBar1, 100);
  const double full = Lit(bar) - empty;
  EXPECT_GT(fraction, twelve);
  EXPECT_NEAR(fraction / full, 0.123456, 0.01);
  form->Window().SetValue(kProgressBar1, 250);  // out of range shows as full, not more
  EXPECT_NEAR(Lit(bar) - empty, full, 0.5);
}

TEST_F(QtEdition, BothDrawingModesGiveTheSamePicture) {
  QImage pictures[2];
  for (int mode = 0; mode < 2; ++mode) {
    auto form = Start(mode == 1 ? "BITBLT=1\r\n" : "");
    pictures[mode] = Qt(*form).Surface().copy(0, 0, 150, 47).convertToFormat(QImage::Format_RGB32);
  }
  int differing = 0;
  for (int y = 0; y < 47; ++y) {
    for (int x = 0; x < 150; ++x) {
      const QRgb a = pictures[0].pixel(x, y), b = pictures[1].pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
              std::abs(qBlue(a) - qBlue(b)) >
          24)
        ++differing;
    }
  }
  EXPECT_LT(differing, 150 * 47 / 100);  // edges may round differently, nothing more
  // The skin fills about 148 × 45 pixels from the corner: lit inside, black beyond.
  EXPECT_GT(qBlue(pictures[0].pixel(140, 20)), 0);
  EXPECT_EQ(pictures[0].pixel(149, 46), qRgb(0, 0, 0));
}

TEST_F(QtEdition, MenuCaptionsAndCheckMark) {
  auto form = Start("");
  QStringList captions;
  bool checked = false;
  WhenMenuOpens([&](QMenu& menu) {
    for (QAction* a : menu.actions()) {
      captions << (a->isSeparator() ? "-" : a->text());
      if (a->text() == "常に手前(&T)") checked = a->isChecked();
    }
  });
  form->MouseDown(0, 2, 0, 10, 10);
  EXPECT_EQ(captions,
            QStringList({"常に手前(&T)", "最小化(&N)", "-", "ﾊﾞｰｼﾞｮﾝ情報'(&A)", "-", "終了(&X)"}));
  EXPECT_TRUE(checked);
  // An access key chooses its item: N minimises.
  QTimer::singleShot(50, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, "n");
      QApplication::sendEvent(menu, &press);
    }
  });
  form->MouseDown(kLabel1, 2, 0, 10, 10);
  EXPECT_FALSE(Qt(*form).Widget()->isVisible());
}

TEST_F(QtEdition, TrayNotifications) {
  auto form = Start("");
  const auto hwnd = static_cast<std::uint32_t>(form->Window().WindowHandle());
  int popups = 0;
  const auto countPopup = [&] {
    QTimer::singleShot(50, [&] {
      if (QWidget* menu = QApplication::activePopupWidget()) {
        ++popups;
        menu->close();
      }
    });
  };
  form->MenuClick(shell::mnMiniSize);
  platform->Tray().Activate(hwnd, 1,
                            QSystemTrayIcon::Trigger);  // left: a hidden window stays hidden
  QApplication::processEvents();
  EXPECT_FALSE(Qt(*form).Widget()->isVisible());
  countPopup();
  platform->Tray().Activate(hwnd, 1,
                            QSystemTrayIcon::Context);  // right: the menu, window still hidden
  QApplication::processEvents();
  EXPECT_EQ(popups, 1);
  EXPECT_FALSE(Qt(*form).Widget()->isVisible());
  countPopup();
  platform->Tray().Activate(hwnd, 1, QSystemTrayIcon::DoubleClick);  // 515: nothing
  platform->Tray().Activate(hwnd, 1, QSystemTrayIcon::MiddleClick);  // 519: nothing
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(popups, 1);
}

TEST_F(QtEdition, NotifyIconRecordSemantics) {
  NotifyIconDataA data;
  data.cbSize = 88;
  data.hWnd = 77;
  data.uID = 1;
  data.uFlags = kNifTip | kNifMessage;
  data.uCallbackMessage = kWmMouseMove;
  std::memcpy(data.szTip, "Norvalume\0ignored", 17);
  EXPECT_EQ(platform->Shell_NotifyIconA(kNimModify, data), 0);  // nothing to modify yet
  platform->Shell_NotifyIconA(kNimAdd, data);
  ASSERT_NE(platform->Tray().Find(77, 1), nullptr);
  EXPECT_EQ(platform->Tray().Find(77, 1)->toolTip(), "Norvalume");
  std::memcpy(data.szTip, "changed", 8);
  EXPECT_EQ(platform->Shell_NotifyIconA(kNimAdd, data), 0);  // already there: nothing changes
  EXPECT_EQ(platform->Tray().Find(77, 1)->toolTip(), "Norvalume");
  EXPECT_EQ(platform->Shell_NotifyIconA(kNimModify, data), 1);
  EXPECT_EQ(platform->Tray().Find(77, 1)->toolTip(), "changed");
  EXPECT_EQ(platform->Shell_NotifyIconA(kNimDelete, data), 1);
  EXPECT_EQ(platform->Tray().Find(77, 1), nullptr);
  EXPECT_EQ(platform->Shell_NotifyIconA(kNimDelete, data), 0);
}

TEST_F(QtEdition, AboutBoxShowsTheVersionAndClosesOnAnyKey) {
  auto form = Start("");
  QString version;
  bool statusHidden = false;
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->width() != 297) continue;  // 4455 twips
      statusHidden = !Qt(*form).Widget()->isVisible();
      for (QLabel* l : w->findChildren<QLabel*>()) {
        if (l->text().startsWith("1.")) version = l->text();
      }
      QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
      QApplication::sendEvent(w, &f5);
    }
  });
  form->MenuClick(shell::mnVersion);  // returns once the box is gone
  EXPECT_EQ(version, "1.20");
  EXPECT_TRUE(statusHidden);
  EXPECT_TRUE(Qt(*form).Widget()->isVisible());
}

TEST_F(QtEdition, SkinFilesThatAreNoPictures) {
  const std::string text = dir.Write("notes.txt", "not a picture");
  // A bitmap header claiming 100000 × 100000 pixels is refused before anything is allocated.
  std::string huge = std::string(resources::kDefaultSkin);
  const std::int32_t side = 100000;
  std::memcpy(huge.data() + 18, &side, 4);
  std::memcpy(huge.data() + 22, &side, 4);
  const std::string big = dir.Write("huge.bmp", huge);
  const std::string cut = dir.Write("cut.bmp", std::string(resources::kDefaultSkin).substr(0, 600));
  auto form = Start("");
  for (const std::string& path : {text, big, cut})
    EXPECT_FALSE(form->Window().LoadPicture(shell::kPicture1, path)) << path;
  EXPECT_EQ(form->Window().ControlWidth(shell::kPicture1), 1890);  // the default skin stays: 126 px
  EXPECT_EQ(form->Window().ControlHeight(shell::kPicture1), 585);
}

// Last: ending the program ends the shared application's event loops for good.
TEST_F(QtEdition, ExitRemovesTheIconAndEnds) {
  auto form = Start("");
  const auto hwnd = static_cast<std::uint32_t>(form->Window().WindowHandle());
  ASSERT_NE(platform->Tray().Find(hwnd, 1), nullptr);
  form->MenuClick(shell::mnExit);
  EXPECT_EQ(platform->Tray().Find(hwnd, 1), nullptr);
  EXPECT_TRUE(platform->Ended());
  EXPECT_FALSE(Qt(*form).Widget()->isVisible());
  EXPECT_NE(testing::TempDir::Contents(dir.Path("Norvalume.ini")).find("PAUSEMIN=10"),
            std::string::npos);
}

}  // namespace
}  // namespace norvalume::platform::qt
