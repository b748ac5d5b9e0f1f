#pragma once
// The controls of a window on Qt Widgets: labels whose caption shrinks to fit, the progress bar,
// the frame; presses on them reach the window's events.
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "platform/platform.h"

namespace norvalume::platform::qt {

// The windows' typeface: a narrow one, as the small window was laid out for narrow letters.
// Japanese text falls back to the system's Japanese font; Qt's default when none is installed.
QFont FormFont();

// font, made smaller as far as needed for text to fit width pixels: text is never cut off. (A
// stretch would keep the height, but Qt 6.4 on fontconfig ignores it once a condensed face exists.)
QFont Fitted(QFont font, const QString& text, double width);

// Mouse handling shared by the controls: a press is OnMousePress, a release over it OnClick.
template <typename Base>
class ControlWidget : public Base {
 public:
  ControlWidget(WindowEvents& events, int id, QWidget* parent)
      : Base(parent), events_(events), id_(id) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  WindowEvents& events_;
  int id_;
  bool pressed_ = false;
};

class Label final : public ControlWidget<QLabel> {
 public:
  using ControlWidget::ControlWidget;
  void SetCaption(const QString& text);
  void SetBaseFont(const QFont& font);

 private:
  void Fit();
  QString caption_;
  QFont base_;
};

using Frame = ControlWidget<QFrame>;

// Fills the exact share of its length that its value gives, fractions of a pixel included.
class Bar final : public ControlWidget<QWidget> {
 public:
  using ControlWidget::ControlWidget;
  void SetValue(float value);
  // The value as a percentage within 0 to 100, as assistive technology reads it.
  double Percent() const { return value_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  float value_ = 0;
};

}  // namespace norvalume::platform::qt
