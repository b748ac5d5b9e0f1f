/*
 * Draws the form's labels and progress bar and reports mouse input on controls. Presses and clicks
 * go through Dispatch to the window's events with the control's id. A label refits its caption
 * whenever text or base font is set, and the bar limits its value by the shared form rules before
 * painting it and announcing the change.
 */
#include "platform/qt/qt_controls.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "platform/forms/form_rules.h"
#include "platform/qt/qt_input.h"

namespace norvalume::platform::qt {

QFont FormFont() {
  QFont font = QApplication::font();
  // Qt takes the first of these that is installed, so the application's own family comes last.
  font.setFamilies({QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("Liberation Sans Narrow"),
                    QStringLiteral("Arial Narrow"), QStringLiteral("DejaVu Sans"), font.family()});
  return font;
}

QFont Fitted(QFont font, const QString& text, double width) {
  font.setPointSizeF(forms::FittedPoints(font.pointSizeF(), width, [&](double points) {
    QFont sized = font;
    sized.setPointSizeF(points);
    return QFontMetricsF(sized).horizontalAdvance(text);
  }));
  return font;
}

template <typename Base>
void ControlWidget<Base>::mousePressEvent(QMouseEvent* e) {
  pressed_ = true;
  if (const auto button = ToMouseButton(e->button()))
    Dispatch([&] { events_.OnMousePress(id_, *button); });
}

template <typename Base>
void ControlWidget<Base>::mouseReleaseEvent(QMouseEvent* e) {
  // A click needs both a press that began on this control and a release inside it; dragging off
  // cancels it.
  const bool click = pressed_ && this->rect().contains(e->position().toPoint());
  pressed_ = false;
  if (click) Dispatch([&] { events_.OnClick(id_); });
}

// The member bodies above are visible only in this file, so each base in use must be instantiated
// here, or linking fails.
template class ControlWidget<QLabel>;
template class ControlWidget<QFrame>;
template class ControlWidget<QWidget>;

void Label::SetCaption(const QString& text) {
  caption_ = text;
  Fit();
}

void Label::SetBaseFont(const QFont& font) {
  base_ = font;
  Fit();
}

void Label::Fit() {
  // Starts from base_, not the current font, so a short caption after a long one returns to full
  // size.
  setFont(Fitted(base_, caption_, width()));
  setText(caption_);
}

void Bar::SetValue(float value) {
  const float lit = forms::BarFill(value);
  update();
  if (lit == value_) return;
  value_ = lit;
  QAccessibleValueChangeEvent changed(this, static_cast<double>(value_));
  QAccessible::updateAccessibility(&changed);
}

void Bar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  // Half a pixel inwards puts the one-pixel outline on pixel centres, inside the widget.
  const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QColor(84, 112, 150));
  p.setBrush(QColor(8, 14, 28));
  p.drawRect(outer);
  const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
  QRectF fill = inner;
  // For a widget 104 pixels wide, inner is 100, so a value of 37.5 lights 37.5 pixels.
  fill.setWidth(inner.width() * value_ / 100.0);
  QLinearGradient g(fill.topLeft(), fill.bottomLeft());
  g.setColorAt(0, QColor(120, 214, 255));
  g.setColorAt(1, QColor(34, 128, 206));
  p.setRenderHint(QPainter::Antialiasing);  // a fraction of a pixel shows as a partly lit column
  p.fillRect(fill, g);
}

}  // namespace norvalume::platform::qt
