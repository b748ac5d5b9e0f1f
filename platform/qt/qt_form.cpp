/*
 * Implements a form as a widget tree built from a design; positions and sizes cross the interface
 * in twips and are turned into pixels with the platform's scale. Drawing calls change an
 * off-screen image and request an update, and the window's paint event copies that image to the
 * screen. Mouse and key events travel the other way, through Dispatch to the form's events. The
 * flag loaded_ marks the end of a form's life: once Unload clears it, timer ticks, window messages
 * and further unloads do nothing. The constructor registers handles with the platform, and the
 * destructor gives them back.
 */
#include "platform/qt/qt_form.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_x11.h"

namespace norvalume::platform::qt {
namespace {

// No exception may leave an event handler into Qt's event loop.
template <typename F>
void Dispatch(F&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "norvalume: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "norvalume: unexpected failure in an event handler\n");
  }
}

// Names the one button that changed, as a bit value. Other buttons, such as back and forward, give
// 0, and the press is still reported with that value.
std::int16_t Button(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

// The same bit values as Button, but combined, because several buttons can be held during a move:
// left and right together give 1 + 2 = 3.
std::int16_t Buttons(Qt::MouseButtons buttons) {
  return static_cast<std::int16_t>(((buttons & Qt::LeftButton) ? 1 : 0) |
                                   ((buttons & Qt::RightButton) ? 2 : 0) |
                                   ((buttons & Qt::MiddleButton) ? 4 : 0));
}

// The modifiers combine in the same way: Shift with Alt gives 1 + 4 = 5.
std::int16_t Shift(Qt::KeyboardModifiers m) {
  return static_cast<std::int16_t>(((m & Qt::ShiftModifier) ? 1 : 0) |
                                   ((m & Qt::ControlModifier) ? 2 : 0) |
                                   ((m & Qt::AltModifier) ? 4 : 0));
}

// Key codes as Windows numbers them, for the keys that have an obvious one.
std::int16_t KeyCode(int key) {
  // Qt numbers letters and digits by their ASCII codes, which Windows uses as well, so they pass
  // unchanged: Key_A is 65 in both.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<std::int16_t>(key);
  // The function keys are consecutive in both numberings, so an offset is enough: F5 gives 112 + 4
  // = 116.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<std::int16_t>(112 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Backspace:
      return 8;
    // Keys without a code here still reach KeyDown, with the value 0.
    default:
      return 0;
  }
}

// The forms' typeface: a narrow one, as the small window was laid out for narrow letters; Japanese
// text falls back to the system's Japanese font. Qt uses its default when none is installed.
QFont FormFont() {
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("Liberation Sans Narrow"),
                    QStringLiteral("Arial Narrow"), QStringLiteral("DejaVu Sans"), font.family()});
  return font;
}

// font, made smaller as far as needed for text to fit width pixels: text is never cut off. (A
// stretch would keep the height, but Qt 6.4 on fontconfig ignores it once a condensed face exists.)
QFont Fitted(QFont font, const QString& text, double width) {
  constexpr double kSmallest = 5.0;  // points
  // A width of zero or less leaves the font as it is. Otherwise the size drops by a quarter point
  // and the text is measured again, until it fits or the size reaches 5 points. The max keeps the
  // last step on that limit: 5.1 goes to 5, not to 4.85.
  while (width > 0 && font.pointSizeF() > kSmallest &&
         QFontMetricsF(font).horizontalAdvance(text) > width) {
    font.setPointSizeF(std::max(kSmallest, font.pointSizeF() - 0.25));
  }
  return font;
}

QColor QColour(Colour colour, const QColor& fallback) {
  QColor c;
  return ToQColor(colour, c) ? c : fallback;
}

}  // namespace

// The top-level window. Presses, moves and keys go to the form's events, in twips.
class FormWindow final : public QWidget {
 public:
  FormWindow(QtForm& form, bool tracksMouse)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), form_(form) {
    setMouseTracking(tracksMouse);
    setFocusPolicy(Qt::StrongFocus);
  }

  // Remembers where the pointer holds the window, so that each later move keeps that distance.
  // With the pointer at (300, 200) and the window at (250, 180) the offset is (50, 20); a pointer
  // at (310, 205) then puts the window at (260, 185). The grab keeps mouse events coming when the
  // pointer outruns the window, and must be released when the move ends.
  void StartManualMove() {
    moveOffset_ = QCursor::pos() - frameGeometry().topLeft();
    moving_ = true;
    grabMouse();
  }

 protected:
  void showEvent(QShowEvent*) override {
    // Before every mapping: the window manager drops the state of a withdrawn window, and Qt
    // writes only its own atoms when it maps one.
    SkipTaskbar(*this);
  }
  void paintEvent(QPaintEvent*) override { form_.PaintSurface(*this); }
  void mousePressEvent(QMouseEvent* e) override {
    const QPointF p = e->position();
    Dispatch([&] {
      form_.Events().MouseDown(0, Button(e->button()), Shift(e->modifiers()), Tx(p.x()), Ty(p.y()));
    });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // During a manual move the form gets no MouseMove events; the pointer only drags the window.
    if (moving_) {
      move(QCursor::pos() - moveOffset_);
      return;
    }
    const QPointF p = e->position();
    Dispatch([&] {
      form_.Events().MouseMove(Buttons(e->buttons()), Shift(e->modifiers()), Tx(p.x()), Ty(p.y()));
    });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (moving_ && e->button() == Qt::LeftButton) {
      moving_ = false;
      releaseMouse();
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    Dispatch([&] { form_.Events().KeyDown(KeyCode(e->key()), Shift(e->modifiers())); });
  }
  void closeEvent(QCloseEvent* e) override {
    // A close asked for by the window manager unloads the form like the program's own unload.
    e->ignore();
    if (form_.Loaded()) Dispatch([&] { form_.Unload(); });
  }

 private:
  float Tx(double px) const { return static_cast<float>(px * form_.Platform().TwipsPerPixelX()); }
  float Ty(double py) const { return static_cast<float>(py * form_.Platform().TwipsPerPixelY()); }

  QtForm& form_;
  QPoint moveOffset_;
  bool moving_ = false;
};

namespace {

// Mouse handling shared by the controls: a press is MouseDown, a release over the control Click.
template <typename Base>
class ControlWidget : public Base {
 public:
  ControlWidget(QtForm& form, int id, QWidget* parent) : Base(parent), form_(form), id_(id) {}

 protected:
  // The position is relative to the control, not to the window. The base handler is not called, so
  // the event stays accepted and the window beneath does not report the same press a second time.
  void mousePressEvent(QMouseEvent* e) override {
    pressed_ = true;
    const QPointF p = e->position();
    const float tx = form_.Platform().TwipsPerPixelX(), ty = form_.Platform().TwipsPerPixelY();
    Dispatch([&] {
      form_.Events().MouseDown(id_, Button(e->button()), Shift(e->modifiers()),
                               static_cast<float>(p.x() * tx), static_cast<float>(p.y() * ty));
    });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // A click needs both halves on the same control: a press that began here and a release inside
    // its rectangle. Dragging off before letting go cancels it. The flag is cleared before Click
    // runs, so a handler that opens a nested event loop finds the control in its idle state.
    const bool click = pressed_ && this->rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click) Dispatch([&] { form_.Events().Click(id_); });
  }

  QtForm& form_;
  int id_;
  bool pressed_ = false;
};

// A label whose caption is made smaller, never cut, when it is wider than the label.
class Label final : public ControlWidget<QLabel> {
 public:
  using ControlWidget::ControlWidget;
  void SetCaption(const QString& text) {
    caption_ = text;
    Fit();
  }
  void SetBaseFont(const QFont& font) {
    base_ = font;
    Fit();
  }

 private:
  // Starts from base_ rather than from the current font, so a short caption regains its full size
  // after a long one had to shrink. It uses the width at the time of the call and is not run on a
  // resize, so the geometry must be set before the caption.
  void Fit() {
    setFont(Fitted(base_, caption_, width()));
    setText(caption_);
  }
  QString caption_;
  QFont base_;
};
using Frame = ControlWidget<QFrame>;

// The progress bar: fills the exact share of its length that its value gives.
class Bar final : public ControlWidget<QWidget> {
 public:
  using ControlWidget::ControlWidget;
  void SetValue(float value) {
    // The finite test comes first because clamp would let a NaN through into the paint arithmetic.
    // NaN and both infinities count as 0, while finite values outside the range go to the nearer
    // end, so value_ stays within 0 to 100.
    value_ = std::isfinite(value) ? std::clamp(value, 0.0f, 100.0f) : 0.0f;
    update();
  }
  float Value() const { return value_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QColor(84, 112, 150));
    p.setBrush(QColor(8, 14, 28));
    p.drawRect(outer);
    // Two pixels on each side are kept for the outline and a gap inside it. A bar 104 pixels wide
    // therefore has 100 to fill, and a value of 37.5 lights 37 whole columns and half of the next.
    const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
    QRectF fill = inner;
    fill.setWidth(inner.width() * value_ / 100.0);
    QLinearGradient g(fill.topLeft(), fill.bottomLeft());
    g.setColorAt(0, QColor(120, 214, 255));
    g.setColorAt(1, QColor(34, 128, 206));
    p.setRenderHint(QPainter::Antialiasing);  // a fraction of a pixel shows as a partly lit column
    p.fillRect(fill, g);
  }

 private:
  float value_ = 0;
};

}  // namespace

// The window is declared before the colours in the class and so is built first; their fallbacks
// read its palette. FormWindow gets a form that is still under construction and may only store the
// reference at that point.
QtForm::QtForm(QtPlatform& platform, const FormDesign& design, FormEvents& events)
    : platform_(platform),
      design_(design),
      events_(events),
      window_(std::make_unique<FormWindow>(*this, design.tracksMouse)),
      backColour_(QColour(design.backColour, window_->palette().color(QPalette::Window))),
      foreColour_(QColour(design.foreColour, window_->palette().color(QPalette::WindowText))),
      font_(FormFont()) {
  window_->resize(static_cast<int>(std::lround(TwipsToPixelsX(design.width))),
                  static_cast<int>(std::lround(TwipsToPixelsY(design.height))));
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, backColour_);
  palette.setColor(QPalette::WindowText, foreColour_);
  window_->setPalette(palette);

  QIcon icon;
  if (!design.icon.empty()) {
    QPixmap pixmap;
    pixmap.loadFromData(QByteArray(design.icon.data(), static_cast<qsizetype>(design.icon.size())));
    icon = QIcon(pixmap);
    window_->setWindowIcon(icon);
  }
  hwnd_ = platform_.AddWindow(this);
  hicon_ = platform_.AddIcon(icon);
  // Forms without a persistent surface keep a null image, which makes Print and PaintPicture
  // return without drawing. The platform receives the address of surface_, so later changes must
  // assign to this member and not replace it with another object.
  if (design.persistentSurface) EnsureSurface(window_->size());
  surfaceDC_ = platform_.AddSurface(&surface_);

  QWidget* frame = nullptr;
  for (const ControlDesign& c : design.controls) {
    // A control goes into the frame created most recently, so a frame has to come before its
    // contents in the design. If none exists yet, the window becomes the parent. The parent owns
    // the widget in either case, which is why nothing here deletes it.
    QWidget* parent = (c.inFrame && frame != nullptr) ? frame : window_.get();
    QWidget* widget = nullptr;
    switch (c.kind) {
      case ControlKind::kLabel: {
        auto* label = new Label(*this, c.id, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment((c.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        label->setAutoFillBackground(!c.transparent);
        widget = label;
        break;
      }
      case ControlKind::kProgressBar:
        widget = new Bar(*this, c.id, parent);
        break;
      case ControlKind::kFrame: {
        auto* f = new Frame(*this, c.id, parent);
        f->setFrameStyle(QFrame::Box | QFrame::Sunken);
        frame = widget = f;
        break;
      }
      case ControlKind::kPictureBox: {
        // The platform is given a pointer to the image inside this map. A std::map does not move
        // its elements when others are added, so the pointer stays good; a container that
        // relocates its elements would break it.
        Picture& picture = pictures_[c.id];
        picture.image = PictureFromBytes(
            QByteArray(c.picture.data(), static_cast<qsizetype>(c.picture.size())));
        picture.dc = platform_.AddSurface(&picture.image);
        break;  // never seen: it lies outside the window's working area
      }
    }
    // Picture boxes have no widget and do not enter controls_, so Control returns null for them
    // and their size has to come from pictures_.
    if (widget == nullptr) continue;
    QFont f = font_;
    if (!c.font.face.empty()) f.setFamilies({QString::fromStdString(c.font.face), font_.family()});
    if (c.font.points > 0) f.setPointSizeF(c.font.points);
    f.setBold(c.font.bold);
    f.setItalic(c.font.italic);
    widget->setFont(f);
    // Pixels are rounded to the nearest whole number: at 15 twips to the pixel, 1000 twips are
    // 66.67 pixels and become 67.
    widget->setGeometry(static_cast<int>(std::lround(TwipsToPixelsX(c.rect.left))),
                        static_cast<int>(std::lround(TwipsToPixelsY(c.rect.top))),
                        static_cast<int>(std::lround(TwipsToPixelsX(c.rect.width))),
                        static_cast<int>(std::lround(TwipsToPixelsY(c.rect.height))));
    // Comes after setGeometry because fitting the caption needs the label's final width.
    if (auto* label = dynamic_cast<Label*>(widget)) {
      label->SetBaseFont(f);
      label->SetCaption(QString::fromStdString(c.caption));
    }
    controls_[c.id] = widget;
  }
  for (const MenuItem& item : design.menu) checked_[item.id] = item.checked;

  if (design.timerMilliseconds > 0) {
    // Qt keeps a very coarse timer only to about a second, so this suits slow, regular work and
    // not precise timing.
    timer_.setTimerType(Qt::VeryCoarseTimer);
    timer_.setInterval(design.timerMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // A tick is dropped once the form is unloaded or the platform has ended.
      if (loaded_ && !platform_.Ended()) Dispatch([&] { events_.Timer(); });
    });
    timer_.start();
  }
}

// The body runs before the members are destroyed, so the handles are removed while the window and
// the images they were registered for still exist.
QtForm::~QtForm() {
  timer_.stop();
  for (auto& [id, picture] : pictures_) platform_.Remove(picture.dc);
  platform_.Remove(surfaceDC_);
  platform_.Remove(hicon_);
  platform_.Remove(hwnd_);
}

QWidget* QtForm::Widget() {
  return window_.get();
}

QWidget* QtForm::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

double QtForm::TwipsToPixelsX(float twips) const {
  return twips / platform_.TwipsPerPixelX();
}
double QtForm::TwipsToPixelsY(float twips) const {
  return twips / platform_.TwipsPerPixelY();
}
float QtForm::PixelsToTwipsX(double px) const {
  return static_cast<float>(px * platform_.TwipsPerPixelX());
}
float QtForm::PixelsToTwipsY(double py) const {
  return static_cast<float>(py * platform_.TwipsPerPixelY());
}

Handle QtForm::PictureDC(int control) {
  const auto it = pictures_.find(control);
  return it == pictures_.end() ? 0 : it->second.dc;
}

float QtForm::Left() {
  return PixelsToTwipsX(window_->frameGeometry().x());
}
float QtForm::Top() {
  return PixelsToTwipsY(window_->frameGeometry().y());
}
float QtForm::Width() {
  return PixelsToTwipsX(window_->width());
}
float QtForm::Height() {
  return PixelsToTwipsY(window_->height());
}

void QtForm::Move(float left, float top, float width, float height) {
  const QRect r(static_cast<int>(std::lround(TwipsToPixelsX(left))),
                static_cast<int>(std::lround(TwipsToPixelsY(top))),
                static_cast<int>(std::lround(TwipsToPixelsX(width))),
                static_cast<int>(std::lround(TwipsToPixelsY(height))));
  window_->setGeometry(r);
  if (design_.persistentSurface) EnsureSurface(r.size());
}

bool QtForm::Visible() {
  return window_->isVisible();
}

void QtForm::SetVisible(bool visible) {
  if (!visible) {
    window_->hide();
    return;
  }
  // Centring happens at the first showing only, before the window appears; hiding and showing it
  // again keeps the place it has since been moved to.
  if (design_.centred && !centredOnce_) {
    centredOnce_ = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect r = window_->frameGeometry();
      r.moveCenter(screen->geometry().center());
      window_->move(r.topLeft());
    }
  }
  window_->show();
}

// Affects text printed from now on; what is already on the surface keeps its colour. A colour that
// cannot be converted leaves the old one in place.
bool QtForm::SetForeColour(Colour colour) {
  QColor c;
  if (!ToQColor(colour, c)) return false;
  foreColour_ = c;
  return true;
}

void QtForm::SetFontSize(float points) {
  if (points > 0) font_.setPointSizeF(points);
}

// Grows the surface and never shrinks it, so drawing outside a window made smaller survives. A 200
// by 100 surface asked for 150 by 120 becomes 200 by 120 logical pixels; at a scale of 1.5 that is
// an image of 300 by 180. A change of scale alone also rebuilds it.
void QtForm::EnsureSurface(QSize size) {
  const qreal dpr = window_->devicePixelRatioF();
  const QSize logical =
      surface_.isNull() ? size : surface_.deviceIndependentSize().toSize().expandedTo(size);
  if (!surface_.isNull() && logical == surface_.deviceIndependentSize().toSize() &&
      surface_.devicePixelRatio() == dpr)
    return;
  QImage bigger(logical * dpr, QImage::Format_RGB32);
  bigger.setDevicePixelRatio(dpr);
  // Filled before the old image is copied in at the top left, because a new QImage holds undefined
  // pixels and the added area would show them.
  bigger.fill(backColour_);
  if (!surface_.isNull()) {
    QPainter p(&bigger);
    p.drawImage(QPointF(0, 0), surface_);
  }
  surface_ = std::move(bigger);
}

void QtForm::Cls() {
  surface_.fill(backColour_);
  current_ = {0, 0};
  window_->update();
}

void QtForm::SetCurrentXY(float x, float y) {
  current_ = {TwipsToPixelsX(x), TwipsToPixelsY(y)};
}

// Draws one line at the text position, shrunk to fit between there and the window's right edge,
// then moves to the start of the next line.
void QtForm::Print(const std::string& text) {
  if (surface_.isNull()) return;
  const QString line = QString::fromStdString(text);
  const QFont font = Fitted(font_, line, window_->width() - current_.x());
  QPainter p(&surface_);
  p.setFont(font);
  p.setPen(foreColour_);
  const QFontMetricsF metrics(font);
  // The position is the top of the line but drawText expects the baseline, hence the ascent. With
  // y at 10, an ascent of 12 and a height of 15, the baseline is 22 and the next line starts at x
  // 0, y 25. The height is that of the fitted font, so a shrunk line advances less.
  p.drawText(QPointF(current_.x(), current_.y() + metrics.ascent()), line);
  current_ = {0, current_.y() + metrics.height()};
  window_->update();
}

// Paints at once, whereas the update calls of the drawing methods wait for the event loop; a
// caller that keeps the loop busy needs this to show its progress.
void QtForm::Refresh() {
  window_->repaint();
}

void QtForm::PaintPicture(int pictureBox, TwipRect d, TwipRect s) {
  const auto it = pictures_.find(pictureBox);
  if (it == pictures_.end() || surface_.isNull()) return;
  Blit(surface_,
       QRectF(TwipsToPixelsX(d.left), TwipsToPixelsY(d.top), TwipsToPixelsX(d.width),
              TwipsToPixelsY(d.height)),
       it->second.image,
       QRectF(TwipsToPixelsX(s.left), TwipsToPixelsY(s.top), TwipsToPixelsX(s.width),
              TwipsToPixelsY(s.height)));
  window_->update();
}

void QtForm::PaintSurface(QWidget& widget) {
  QPainter p(&widget);
  if (design_.persistentSurface) {
    p.drawImage(QPointF(0, 0), surface_);
  } else {
    p.fillRect(widget.rect(), widget.palette().color(QPalette::Window));
  }
}

void QtForm::SetCaption(int control, const std::string& text) {
  if (auto* label = dynamic_cast<Label*>(Control(control)))
    label->SetCaption(QString::fromStdString(text));
}

bool QtForm::SetControlForeColour(int control, Colour colour) {
  QColor c;
  QWidget* widget = Control(control);
  if (widget == nullptr || !ToQColor(colour, c)) return false;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, c);
  widget->setPalette(palette);
  return true;
}

void QtForm::SetControlFontSize(int control, float points) {
  auto* label = dynamic_cast<Label*>(Control(control));
  if (label == nullptr || points <= 0) return;
  QFont f = font_;
  f.setPointSizeF(points);
  label->SetBaseFont(f);
}

void QtForm::SetValue(int control, float value) {
  if (auto* bar = dynamic_cast<Bar*>(Control(control))) bar->SetValue(value);
}

float QtForm::ControlWidth(int control) {
  if (const auto it = pictures_.find(control); it != pictures_.end()) {
    // A picture 96 pixels wide counts as 100, which is 1500 twips at 15 to the pixel.
    return PixelsToTwipsX(it->second.image.width() +
                          4);  // the picture and a two-pixel border each side
  }
  QWidget* widget = Control(control);
  return widget == nullptr ? 0 : PixelsToTwipsX(widget->width());
}

float QtForm::ControlHeight(int control) {
  if (const auto it = pictures_.find(control); it != pictures_.end()) {
    return PixelsToTwipsY(it->second.image.height() + 4);
  }
  QWidget* widget = Control(control);
  return widget == nullptr ? 0 : PixelsToTwipsY(widget->height());
}

bool QtForm::LoadPicture(int pictureBox, const std::string& path) {
  const auto it = pictures_.find(pictureBox);
  if (it == pictures_.end()) return false;
  // Loaded into a separate image first, so a file that cannot be read leaves the current picture
  // untouched. The move then assigns to the existing object, whose address the platform was given.
  QImage image = PictureFromFile(QString::fromStdString(path));
  if (image.isNull()) return false;
  it->second.image = std::move(image);
  return true;
}

void QtForm::RebuildMenu() {
  menu_ = std::make_unique<QMenu>();
  // The old menu owned its actions and has just deleted them, so their pointers must not remain as
  // keys. Separators are not entered, since they cannot be chosen.
  actions_.clear();
  for (const MenuItem& item : design_.menu) {
    if (item.caption == "-") {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(QString::fromStdString(item.caption));
    actions_[action] = item.id;
  }
}

bool QtForm::Checked(int item) {
  return checked_[item];
}
void QtForm::SetChecked(int item, bool checked) {
  checked_[item] = checked;
}

void QtForm::PopupMenu() {
  if (!menu_) RebuildMenu();  // made when first needed: most runs never open it
  for (auto& [action, id] : actions_) {
    // Only checked items are made checkable, and this comes first because Qt ignores setChecked on
    // an action that is not. Choosing such an item toggles the action in Qt, but checked_ is what
    // counts: the marks are set from it at every opening, and the program changes it through
    // SetChecked.
    action->setCheckable(checked_[id]);
    action->setChecked(checked_[id]);
  }
  QAction* chosen = menu_->exec(QCursor::pos());
  // The menu runs its own event loop, in which the program may end; a choice is then discarded, as
  // is a menu closed without one.
  if (chosen == nullptr || platform_.Ended()) return;
  const auto it = actions_.find(chosen);
  if (it != actions_.end()) events_.MenuClick(it->second);
}

void QtForm::ShowModal() {
  // Qt applies a change of modality only when the window is next shown, so it has to be set before
  // SetVisible.
  window_->setWindowModality(Qt::ApplicationModal);
  SetVisible(true);
  window_->raise();
  window_->activateWindow();
  window_->setFocus();
  // A form already unloaded must not enter the loop: Unload returns early for it, so its quit
  // would not come and this call would not return.
  if (!loaded_) return;
  QEventLoop loop;
  modalLoop_ = &loop;
  loop.exec();
  // The loop lives on this stack frame, so the pointer must be cleared before returning.
  modalLoop_ = nullptr;
}

void QtForm::Unload() {
  if (!loaded_) return;
  // Cleared before the event runs, so that an Unload called from inside the handler returns at
  // once instead of repeating the event. The form must outlive the handler, as its members are
  // still used below.
  loaded_ = false;
  timer_.stop();
  events_.Unload();
  window_->hide();
  // Comes last: it makes the waiting ShowModal return once control is back in its loop, with the
  // window already hidden.
  if (modalLoop_ != nullptr) modalLoop_->quit();
}

void QtForm::WindowMessage(std::uint32_t message, std::intptr_t lParam) {
  if (message != kWmMouseMove || !loaded_) return;
  // The message packs both coordinates into one value, x in the low 16 bits and y in the next 16.
  // The signed casts keep positions left of or above the origin negative: 0xFFFB0014 gives x 20
  // and y -5.
  const auto x = static_cast<std::int16_t>(lParam & 0xFFFF);
  const auto y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
  Dispatch([&] { events_.MouseMove(0, 0, PixelsToTwipsX(x), PixelsToTwipsY(y)); });
}

void QtForm::SetTopmost(bool topmost) {
  Qt::WindowFlags flags = window_->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
  if (QWindow* native = window_->windowHandle()) {
    // Changing the widget's flags would re-create a mapped window; the window's own flags update
    // the window manager's state in place, and the widget is told without touching the window.
    native->setFlags(flags);
    window_->overrideWindowFlags(flags);
    // Qt 6.4 on X11 re-creates the native window when the flags change, losing the hint.
    SkipTaskbar(*window_);
  } else {
    // Without a native window nothing is on screen, so setWindowFlags, which hides a visible
    // widget, does no harm here.
    window_->setWindowFlags(flags);
  }
}

void QtForm::StartMove() {
  QWindow* native = window_->windowHandle();
  if (native == nullptr || !native->startSystemMove()) {
    // Workaround for window systems without a system move: follow the pointer ourselves.
    static_cast<FormWindow*>(window_.get())->StartManualMove();
  }
}

}  // namespace norvalume::platform::qt
