// The Qt edition on the offscreen platform: what the shell relies on of each facility.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "bitmap_file.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_tray.h"
#include "platform/qt/qt_window.h"
#include "resources/resources.h"
#include "shell/gadget.h"
#include "shell/layout.h"
#include "temp_dir.h"

namespace norvalume::platform::qt {
namespace {

using shell::Gadget;
using shell::kPercentLabel;
using shell::kProgressBar;
using shell::MenuCommand;

void Choose(Gadget& gadget, MenuCommand command) {
  gadget.Window().OnMenuChoice(static_cast<int>(command));
}

class QtEdition : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "qt_platform_test";
    static char* argv[] = {name, nullptr};
    platform = new QtPlatform(argc, argv);
  }
  QtEdition() : files(dir.Path()) {}

  std::unique_ptr<Gadget> Start(const std::string& settings) {
    dir.Write("Norvalume.ini", "[SYSTEM]\r\n" + settings);
    auto gadget = std::make_unique<Gadget>(*platform, files, std::string(resources::kDefaultSkin),
                                           std::string(resources::kProgramIcon));
    gadget->Start();
    QApplication::processEvents();
    // The refresh runs off the window's thread: these tests look at what it showed.
    QElapsedTimer waited;
    waited.start();
    while (gadget->Refreshing() && waited.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    return gadget;
  }
  static QtWindow& Qt(Gadget& gadget) {
    return dynamic_cast<QtWindow&>(gadget.Window().PlatformWindow());
  }
  static QSystemTrayIcon* TrayIcon(Gadget& gadget) {
    QtTray* tray = Qt(gadget).Tray();
    return tray == nullptr ? nullptr : tray->Icon();
  }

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
  EXPECT_EQ(form->Window().PlatformWindow().Left(), 6000);
  EXPECT_EQ(form->Window().PlatformWindow().Top(), 3000);
  EXPECT_EQ(form->Window().PlatformWindow().Width(), 2250);
  EXPECT_EQ(form->Window().PlatformWindow().Height(), 705);  // 47 whole pixels
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w->windowFlags() & Qt::Tool);  // no taskbar entry
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  auto* label = qobject_cast<QLabel*>(Qt(*form).ControlWidget(kPercentLabel));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "12.346%");
  EXPECT_EQ(label->geometry(), QRect(104, 16, 41, 17));
  EXPECT_TRUE(label->alignment() & Qt::AlignRight);
  EXPECT_EQ(Qt(*form).ControlWidget(kProgressBar)->geometry(), QRect(40, 32, 105, 11));
  // The icon's tip carries the refresh's text.
  QSystemTrayIcon* icon = TrayIcon(*form);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->toolTip().startsWith("Norvalume[FinTime:"));
  EXPECT_TRUE(icon->toolTip().endsWith("][Now:12.346%]"));
  // Without a tray (offscreen has none) minimise does not hide: nothing could bring it back.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  Choose(*form, MenuCommand::kMinimise);
  EXPECT_TRUE(w->isVisible());
  // A hidden window: the stacking call shows it again.
  w->hide();
  Choose(*form, MenuCommand::kAlwaysOnTop);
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
  QWidget& bar = *Qt(*form).ControlWidget(kProgressBar);
  form->Window().PlatformWindow().SetBarValue(kProgressBar, 0);
  const double empty = Lit(bar);
  form->Window().PlatformWindow().SetBarValue(kProgressBar, 12);
  const double twelve = Lit(bar) - empty;
  form->Window().PlatformWindow().SetBarValue(kProgressBar, 12.3456f);
  const double fraction = Lit(bar) - empty;
  form->Window().PlatformWindow().SetBarValue(kProgressBar, 100);
  const double full = Lit(bar) - empty;
  EXPECT_GT(fraction, twelve);
  EXPECT_NEAR(fraction / full, 0.123456, 0.01);
  form->Window().PlatformWindow().SetBarValue(kProgressBar,
                                              250);  // out of range shows as full, not more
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
  bool minimiseEnabled = true;
  WhenMenuOpens([&](QMenu& menu) {
    for (QAction* a : menu.actions()) {
      captions << (a->isSeparator() ? "-" : a->text());
      if (a->text() == "常に手前(&T)") checked = a->isChecked();
      if (a->text() == "最小化(&N)") minimiseEnabled = a->isEnabled();
    }
  });
  form->Window().OnMousePress(0, MouseButton::kRight);
  EXPECT_EQ(captions,
            QStringList({"常に手前(&T)", "最小化(&N)", "-", "ﾊﾞｰｼﾞｮﾝ情報'(&A)", "-", "終了(&X)"}));
  EXPECT_TRUE(checked);
  EXPECT_FALSE(minimiseEnabled);  // greyed: no tray here to bring a hidden window back
  // An access key chooses its item: T switches always-on-top off.
  QTimer::singleShot(50, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, "t");
      QApplication::sendEvent(menu, &press);
    }
  });
  form->Window().OnMousePress(kPercentLabel, MouseButton::kRight);
  EXPECT_FALSE(Qt(*form).Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
  // The next menu shows the switch off.
  checked = true;
  WhenMenuOpens([&](QMenu& menu) {
    for (QAction* a : menu.actions())
      if (a->text() == "常に手前(&T)") checked = a->isChecked();
  });
  form->Window().OnMousePress(0, MouseButton::kRight);
  EXPECT_FALSE(checked);
}

// Run once per dpi by CTest (QT_FONT_DPI): a press reaches the shell as a button at every
// twips-per-pixel, whole or not. The right button is the way back to a hidden window.
TEST_F(QtEdition, TrayPressesAtThisDpi) {
  const char* expected = std::getenv("NORVALUME_TWIPS_PER_PIXEL");
  EXPECT_NEAR(platform->TwipsPerPixelX(), expected != nullptr ? std::atof(expected) : 15.0, 0.01);
  auto form = Start("");
  QSystemTrayIcon* icon = TrayIcon(*form);
  ASSERT_NE(icon, nullptr);
  int popups = 0;
  Qt(*form).Widget()->hide();  // as minimised (there is no tray here for the menu item to allow it)
  const struct {
    QSystemTrayIcon::ActivationReason reason;
    int popups;
  } presses[] = {
      {QSystemTrayIcon::Trigger, 0},      // left: a hidden window stays hidden, no menu
      {QSystemTrayIcon::Context, 1},      // right: the menu
      {QSystemTrayIcon::DoubleClick, 1},  // nothing
      {QSystemTrayIcon::MiddleClick, 1},  // nothing
      {QSystemTrayIcon::Context, 2},
  };
  for (const auto& press : presses) {
    QTimer closer;  // closes a menu the press opened
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* menu = QApplication::activePopupWidget()) {
        ++popups;
        menu->close();
      }
    });
    closer.start(50);
    Q_EMIT icon->activated(press.reason);
    QTest::qWait(120);  // the press is queued; the menu, if any, opens and is closed
    EXPECT_EQ(popups, press.popups) << press.reason;
    EXPECT_FALSE(Qt(*form).Widget()->isVisible()) << press.reason;
  }
}

TEST_F(QtEdition, TrayIconAddedOnceAndRemoved) {
  auto form = Start("");
  QtTray& tray = *Qt(*form).Tray();
  EXPECT_FALSE(tray.Add("again"));  // already there: nothing changes
  EXPECT_TRUE(TrayIcon(*form)->toolTip().startsWith("Norvalume[FinTime:"));
  EXPECT_TRUE(tray.SetToolTip("Norvalume" + std::string(80, 'x')));
  EXPECT_EQ(TrayIcon(*form)->toolTip(), QString::fromStdString("Norvalume" + std::string(54, 'x')));
  EXPECT_TRUE(tray.Remove());
  EXPECT_EQ(TrayIcon(*form), nullptr);
  EXPECT_FALSE(tray.Remove());
  EXPECT_FALSE(tray.SetToolTip("changed"));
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
  Choose(*form, MenuCommand::kVersion);  // returns once the box is gone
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
    EXPECT_FALSE(form->Window().LoadSkin(path)) << path;
  EXPECT_EQ(form->Window().PlatformWindow().ControlWidth(shell::kSkinBox),
            1890);  // the default skin stays: 126 px
  EXPECT_EQ(form->Window().PlatformWindow().ControlHeight(shell::kSkinBox), 585);
}

TEST_F(QtEdition, ProgramPicturesScaleByNearestPixelAndFilesSmoothly) {
  // Red and blue, stretched from 2 pixels across to 8: by nearest pixel the fourth is pure red and
  // the fifth pure blue; smoothly, the fourth is already part blue.
  const std::string twoPixels = testing::BitmapFile({0xFF0000, 0x0000FF});
  const float t = platform->TwipsPerPixelX();
  WindowDesign design;
  design.width = 8 * t;
  design.height = 4 * t;
  design.persistentSurface = true;
  design.backColour = 0;
  ControlDesign box;
  box.id = 3;
  box.kind = ControlKind::kPictureBox;
  box.picture = twoPixels;
  design.controls = {box};
  WindowEvents none;
  const auto window = platform->MakeWindow(design, none);
  const auto paintedRow = [&] {
    window->PaintPicture(3, {0, 0, 8 * t, t}, {0, 0, 2 * t, t});
    return dynamic_cast<QtWindow&>(*window).Surface().convertToFormat(QImage::Format_RGB32);
  };
  const QImage crisp = paintedRow();
  EXPECT_EQ(crisp.pixel(3, 0), qRgb(255, 0, 0));
  EXPECT_EQ(crisp.pixel(4, 0), qRgb(0, 0, 255));
  ASSERT_TRUE(window->LoadPicture(3, dir.Write("two.bmp", twoPixels)));
  const QImage smooth = paintedRow();
  EXPECT_GT(qBlue(smooth.pixel(3, 0)), 0);
  EXPECT_LT(qRed(smooth.pixel(3, 0)), 255);
}

// Last: ending the program ends the shared application's event loops for good.
TEST_F(QtEdition, ExitRemovesTheIconAndEnds) {
  auto form = Start("");
  ASSERT_NE(TrayIcon(*form), nullptr);
  Choose(*form, MenuCommand::kExit);
  EXPECT_EQ(TrayIcon(*form), nullptr);
  EXPECT_TRUE(platform->Ended());
  EXPECT_FALSE(Qt(*form).Widget()->isVisible());
  EXPECT_NE(testing::TempDir::Contents(dir.Path("Norvalume.ini")).find("PAUSEMIN=10"),
            std::string::npos);
}

}  // namespace
}  // namespace norvalume::platform::qt
