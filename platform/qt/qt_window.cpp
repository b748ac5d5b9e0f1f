#include "platform/qt/qt_window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "platform/forms/form_rules.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_input.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_x11.h"

namespace norvalume::platform::qt {

// The top-level widget: presses, keys and closes go to the window's events.
class TopLevel final : public QWidget {
 public:
  explicit TopLevel(QtWindow& window)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), window_(window) {
    setFocusPolicy(Qt::StrongFocus);
    placeCheck_.setInterval(200);
    QObject::connect(&placeCheck_, &QTimer::timeout, [this] { CheckPlace(); });
  }

  void FollowPointer() {
    moveOffset_ = QCursor::pos() - frameGeometry().topLeft();
    moving_ = true;
    grabMouse();
  }

  // Workaround for openbox (and window managers like it) on X11: a utility window is pushed out of
  // the space panels reserve as it is mapped, though a move after mapping is accepted. On a busy
  // machine the push comes after the first paint, or while Qt's own move back is still on its way
  // (then Qt believes the window moved back when it did not), so for a few seconds after showing,
  // until the user presses on it, the place is held against what Qt hears and the X server says.
  void KeepPlaceWhenMapped() {
    placeToKeep_ = frameGeometry().topLeft();
    keepingPlace_ = true;
    shownFor_.start();
    placeCheck_.start();
  }
  // The program moved the window: that is the place to keep.
  void PlaceAskedFor(QPoint place) { placeToKeep_ = place; }

 protected:
  void showEvent(QShowEvent*) override {
    // Before every mapping: the window manager drops the state of a withdrawn window, and Qt
    // writes only its own atoms when it maps one.
    SkipTaskbar(*this);
  }
  void moveEvent(QMoveEvent*) override {
    if (!StillKeepingPlace()) return;
    if (frameGeometry().topLeft() != placeToKeep_) move(placeToKeep_);
  }
  void paintEvent(QPaintEvent*) override { window_.PaintSurface(*this); }
  void mousePressEvent(QMouseEvent* e) override {
    StopKeepingPlace();  // the user's moves stand
    if (const auto button = ToMouseButton(e->button()))
      Dispatch([&] { window_.Events().OnMousePress(0, *button); });
  }
  void mouseMoveEvent(QMouseEvent*) override {
    if (moving_) move(QCursor::pos() - moveOffset_);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (moving_ && e->button() == Qt::LeftButton) {
      moving_ = false;
      releaseMouse();
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    const bool menuKey = e->key() == Qt::Key_Menu ||
                         (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier) != 0);
    if (menuKey)
      Dispatch([&] { window_.Events().OnMenuKey(); });
    else
      Dispatch([&] { window_.Events().OnKeyPress(); });
  }
  void closeEvent(QCloseEvent* e) override {
    // A close asked for by the window manager closes the window like the program's own.
    e->ignore();
    if (window_.Loaded()) Dispatch([&] { window_.Close(); });
  }

 private:
  QtWindow& window_;
  QPoint moveOffset_;
  bool moving_ = false;
  bool StillKeepingPlace() {
    if (keepingPlace_ && shownFor_.hasExpired(kKeepPlaceMilliseconds)) StopKeepingPlace();
    return keepingPlace_;
  }
  void StopKeepingPlace() {
    keepingPlace_ = false;
    placeCheck_.stop();
  }
  void CheckPlace() {
    if (!StillKeepingPlace() || !isVisible()) return;
    // The X server counts device pixels.
    const QPoint wanted = (QPointF(placeToKeep_) * devicePixelRatioF()).toPoint();
    if (const std::optional<QPoint> at = StandsAt(*this); at && *at != wanted)
      AskToMove(*this, wanted);
  }

  static constexpr qint64 kKeepPlaceMilliseconds = 5000;
  QPoint placeToKeep_;
  bool keepingPlace_ = false;
  QElapsedTimer shownFor_;
  QTimer placeCheck_;
};

namespace {

QColor QColour(Colour colour, const QColor& fallback) {
  QColor c;
  return ToQColor(colour, c) ? c : fallback;
}

int Whole(double pixels) {
  return static_cast<int>(std::lround(pixels));
}

}  // namespace

QtWindow::QtWindow(QtPlatform& platform, const WindowDesign& design, WindowEvents& events)
    : platform_(platform),
      design_(design),
      events_(events),
      window_(std::make_unique<TopLevel>(*this)),
      backColour_(QColour(design.backColour, window_->palette().color(QPalette::Window))),
      foreColour_(QColour(design.foreColour, window_->palette().color(QPalette::WindowText))),
      font_(FormFont()) {
  window_->resize(Whole(ToPixelsX(design.width)), Whole(ToPixelsY(design.height)));
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, backColour_);
  palette.setColor(QPalette::WindowText, foreColour_);
  window_->setPalette(palette);
  if (!design.icon.empty()) {
    icon_ = QIcon(QPixmap::fromImage(
        IconFromBytes(QByteArray(design.icon.data(), static_cast<qsizetype>(design.icon.size())))));
    window_->setWindowIcon(icon_);
  }
  if (design.persistentSurface) EnsureSurface(window_->size());

  QWidget* frame = nullptr;
  for (const ControlDesign& c : design.controls) {
    QWidget* widget = MakeControl(c, (c.inFrame && frame != nullptr) ? frame : window_.get());
    if (c.kind == ControlKind::kFrame) frame = widget;
  }

  if (design.timerMilliseconds > 0) {
    timer_.setTimerType(Qt::VeryCoarseTimer);
    timer_.setInterval(design.timerMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (loaded_ && !platform_.Ended()) Dispatch([&] { events_.OnTimer(); });
    });
    timer_.start();
  }
}

QtWindow::~QtWindow() {
  timer_.stop();
}

QWidget* QtWindow::MakeControl(const ControlDesign& c, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (c.kind) {
    case ControlKind::kLabel: {
      auto* label = new Label(events_, c.id, parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment((c.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
      label->setAutoFillBackground(!c.transparent);
      widget = label;
      break;
    }
    case ControlKind::kProgressBar:
      widget = new Bar(events_, c.id, parent);
      break;
    case ControlKind::kFrame: {
      auto* f = new Frame(events_, c.id, parent);
      f->setFrameStyle(QFrame::Box | QFrame::Sunken);
      widget = f;
      break;
    }
    case ControlKind::kPictureBox:
      // Never seen: it lies outside the window's working area. Only its picture is used.
      pictures_[c.id] = {
          PictureFromBytes(QByteArray(c.picture.data(), static_cast<qsizetype>(c.picture.size()))),
          forms::ScalesSmoothly(forms::PictureOrigin::kProgram)};
      return nullptr;
  }
  QFont f = font_;
  if (!c.font.face.empty()) f.setFamilies({QString::fromStdString(c.font.face), font_.family()});
  if (c.font.points > 0) f.setPointSizeF(c.font.points);
  f.setBold(c.font.bold);
  f.setItalic(c.font.italic);
  widget->setFont(f);
  widget->setGeometry(Whole(ToPixelsX(c.rect.left)), Whole(ToPixelsY(c.rect.top)),
                      Whole(ToPixelsX(c.rect.width)), Whole(ToPixelsY(c.rect.height)));
  if (auto* label = dynamic_cast<Label*>(widget)) {
    label->SetBaseFont(f);
    label->SetCaption(QString::fromStdString(c.caption));
  }
  controls_[c.id] = widget;
  return widget;
}

QWidget* QtWindow::Widget() {
  return window_.get();
}

QWidget* QtWindow::ControlWidget(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

double QtWindow::ToPixelsX(float twips) const {
  return twips / platform_.TwipsPerPixelX();
}
double QtWindow::ToPixelsY(float twips) const {
  return twips / platform_.TwipsPerPixelY();
}
float QtWindow::ToTwipsX(double pixels) const {
  return forms::ToTwips(pixels, platform_.TwipsPerPixelX());
}
float QtWindow::ToTwipsY(double pixels) const {
  return forms::ToTwips(pixels, platform_.TwipsPerPixelY());
}

float QtWindow::Left() {
  return ToTwipsX(window_->frameGeometry().x());
}
float QtWindow::Top() {
  return ToTwipsY(window_->frameGeometry().y());
}
float QtWindow::Width() {
  return ToTwipsX(window_->width());
}
float QtWindow::Height() {
  return ToTwipsY(window_->height());
}

void QtWindow::Move(float left, float top, float width, float height) {
  const double tx = platform_.TwipsPerPixelX(), ty = platform_.TwipsPerPixelY();
  const QRect r(forms::ToPixels(left, tx), forms::ToPixels(top, ty), forms::ToPixels(width, tx),
                forms::ToPixels(height, ty));
  window_->setGeometry(r);
  window_->PlaceAskedFor(window_->frameGeometry().topLeft());
  if (design_.persistentSurface) EnsureSurface(r.size());
}

bool QtWindow::PositionKnown() {
  // A Wayland client is never told where its window stands.
  return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

bool QtWindow::Visible() {
  return window_->isVisible();
}

void QtWindow::SetVisible(bool visible) {
  if (!visible) {
    window_->hide();
    return;
  }
  if (design_.centred && !centredOnce_) {
    centredOnce_ = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      const QRect frame = window_->frameGeometry();
      const forms::PixelPoint at = forms::CentredOrigin(
          area.x(), area.y(), area.width(), area.height(), frame.width(), frame.height());
      window_->move(at.x, at.y);
    }
  }
  ShowKeepingPlace();
  // Qt may replace the native window during show() (seen after a modal window closed), after the
  // show event: the new one must get the hint too.
  SkipTaskbar(*window_);
}

void QtWindow::ShowKeepingPlace() {
  if (!window_->isVisible() && PositionKnown()) window_->KeepPlaceWhenMapped();
  window_->show();
}

void QtWindow::SetStacking(Stacking stacking) {
  // Shown before the band changes: the band of a mapped window changes in place.
  ShowKeepingPlace();
  if (stacking != Stacking::kTopOfBand) {
    Qt::WindowFlags flags = window_->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, stacking == Stacking::kTopmost);
    if (QWindow* native = window_->windowHandle()) {
      // Changing the widget's flags would re-create a mapped window; the window's own flags update
      // the window manager's state in place, and the widget is told without touching the window.
      native->setFlags(flags);
      window_->overrideWindowFlags(flags);
      // Qt 6.4 on X11 re-creates the native window when the flags change, losing the hint.
      SkipTaskbar(*window_);
    } else {
      window_->setWindowFlags(flags);
    }
  }
  window_->raise();
}

void QtWindow::BringToFront() {
  window_->raise();
  window_->activateWindow();
}

void QtWindow::BeginDrag() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  QWindow* native = window_->windowHandle();
  if (native == nullptr || !native->startSystemMove()) {
    // Workaround for window systems without a system move: follow the pointer ourselves.
    window_->FollowPointer();
  }
}

bool QtWindow::SetTextColour(Colour colour) {
  QColor c;
  if (!ToQColor(colour, c)) return false;
  foreColour_ = c;
  return true;
}

void QtWindow::SetFontSize(float points) {
  if (points > 0) font_.setPointSizeF(points);
}

void QtWindow::EnsureSurface(QSize size) {
  const qreal dpr = window_->devicePixelRatioF();
  const QSize logical =
      surface_.isNull() ? size : surface_.deviceIndependentSize().toSize().expandedTo(size);
  if (!surface_.isNull() && logical == surface_.deviceIndependentSize().toSize() &&
      surface_.devicePixelRatio() == dpr)
    return;
  QImage bigger(logical * dpr, QImage::Format_RGB32);
  bigger.setDevicePixelRatio(dpr);
  bigger.fill(backColour_);
  if (!surface_.isNull()) {
    QPainter p(&bigger);
    p.drawImage(QPointF(0, 0), surface_);
  }
  surface_ = std::move(bigger);
}

void QtWindow::ClearSurface() {
  surface_.fill(backColour_);
  current_ = {0, 0};
  window_->update();
}

void QtWindow::SetTextPosition(float x, float y) {
  current_ = {ToPixelsX(x), ToPixelsY(y)};
}

void QtWindow::Describe(const std::string& name, const std::string& description) {
  window_->setAccessibleName(QString::fromStdString(name));
  window_->setAccessibleDescription(QString::fromStdString(description));  // tells the change
}

void QtWindow::Print(const std::string& text) {
  if (surface_.isNull()) return;
  const QString line = QString::fromStdString(text);
  const QFont font = Fitted(font_, line, window_->width() - current_.x());
  QPainter p(&surface_);
  p.setFont(font);
  p.setPen(foreColour_);
  const QFontMetricsF metrics(font);
  p.drawText(QPointF(current_.x(), current_.y() + metrics.ascent()), line);
  current_ = {0, current_.y() + metrics.height()};
  window_->update();
}

void QtWindow::RepaintNow() {
  window_->repaint();
}

void QtWindow::PaintPicture(int pictureBox, TwipRect d, TwipRect s) {
  const auto it = pictures_.find(pictureBox);
  if (it == pictures_.end() || surface_.isNull()) return;
  Blit(surface_,
       QRectF(ToPixelsX(d.left), ToPixelsY(d.top), ToPixelsX(d.width), ToPixelsY(d.height)),
       it->second,
       QRectF(ToPixelsX(s.left), ToPixelsY(s.top), ToPixelsX(s.width), ToPixelsY(s.height)));
  window_->update();
}

void QtWindow::CopyPicture(int pictureBox, int width, int height, int stretchedWidth,
                           int stretchedHeight) {
  const auto it = pictures_.find(pictureBox);
  if (it == pictures_.end() || surface_.isNull()) return;
  const QRectF block(0, 0, width, height);
  Blit(surface_, block, it->second, block);
  Blit(surface_, QRectF(0, 0, stretchedWidth, stretchedHeight), it->second, block);
  window_->update();
}

void QtWindow::PaintSurface(QWidget& widget) {
  QPainter p(&widget);
  if (design_.persistentSurface) {
    p.drawImage(QPointF(0, 0), surface_);
  } else {
    p.fillRect(widget.rect(), widget.palette().color(QPalette::Window));
  }
}

void QtWindow::SetCaption(int control, const std::string& text) {
  if (auto* label = dynamic_cast<Label*>(ControlWidget(control)))
    label->SetCaption(QString::fromStdString(text));
}

bool QtWindow::SetControlTextColour(int control, Colour colour) {
  QColor c;
  QWidget* widget = ControlWidget(control);
  if (widget == nullptr || !ToQColor(colour, c)) return false;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, c);
  widget->setPalette(palette);
  return true;
}

void QtWindow::SetControlFontSize(int control, float points) {
  auto* label = dynamic_cast<Label*>(ControlWidget(control));
  if (label == nullptr || points <= 0) return;
  QFont f = font_;
  f.setPointSizeF(points);
  label->SetBaseFont(f);
}

void QtWindow::SetBarValue(int control, float value) {
  if (auto* bar = dynamic_cast<Bar*>(ControlWidget(control))) bar->SetValue(value);
}

float QtWindow::ControlWidth(int control) {
  if (const auto it = pictures_.find(control); it != pictures_.end())
    return ToTwipsX(it->second.image.width() + 2 * forms::kPictureBorder);
  const QWidget* widget = ControlWidget(control);
  return widget == nullptr ? 0 : ToTwipsX(widget->width());
}

float QtWindow::ControlHeight(int control) {
  if (const auto it = pictures_.find(control); it != pictures_.end())
    return ToTwipsY(it->second.image.height() + 2 * forms::kPictureBorder);
  const QWidget* widget = ControlWidget(control);
  return widget == nullptr ? 0 : ToTwipsY(widget->height());
}

bool QtWindow::LoadPicture(int pictureBox, const std::string& path) {
  const auto it = pictures_.find(pictureBox);
  if (it == pictures_.end()) return false;
  QImage image = PictureFromFile(QString::fromStdString(path));
  if (image.isNull()) return false;
  it->second = {std::move(image), forms::ScalesSmoothly(forms::PictureOrigin::kFile)};
  return true;
}

void QtWindow::PopupMenu(const Menu& menu) {
  // One at a time: a tray press while a menu is open must not delete the menu being run.
  if (menu_ && menu_->isVisible()) return;
  // Made anew each time from what the shell wants shown.
  menu_ = std::make_unique<QMenu>();
  for (const MenuItem& item : menu) {
    if (item.separator) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(QString::fromStdString(item.caption));
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    action->setEnabled(item.enabled);
    action->setData(item.command);
  }
  QAction* chosen = menu_->exec(QCursor::pos());
  if (chosen == nullptr || platform_.Ended()) return;
  events_.OnMenuChoice(chosen->data().toInt());
}

void QtWindow::ShowModal() {
  window_->setWindowModality(Qt::ApplicationModal);
  SetVisible(true);
  window_->raise();
  window_->activateWindow();
  window_->setFocus();
  if (!loaded_) return;
  QEventLoop loop;
  modalLoop_ = &loop;
  loop.exec();
  modalLoop_ = nullptr;
}

void QtWindow::Close() {
  if (!loaded_) return;
  loaded_ = false;
  timer_.stop();
  events_.OnClose();
  window_->hide();
  if (modalLoop_ != nullptr) modalLoop_->quit();
}

}  // namespace norvalume::platform::qt
