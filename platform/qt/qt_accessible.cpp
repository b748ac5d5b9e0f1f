/*
 * Lets assistive technology read the drawn progress bar as a percentage. The installed factory
 * wraps a Bar in an interface that keeps no value of its own: the text and the number both ask the
 * widget at each query, so they agree with each other.
 */
#include "platform/qt/qt_accessible.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include "platform/qt/qt_controls.h"

namespace norvalume::platform::qt {
namespace {

class BarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit BarAccessible(Bar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: the second base lies at another address than the first, and Qt uses the
    // returned pointer as that type.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QString::number(Percent()) + QLatin1Char('%');
    return QAccessibleWidget::text(t);
  }
  QVariant currentValue() const override { return Percent(); }
  void setCurrentValue(const QVariant&) override {}  // it shows; nobody sets it
  QVariant maximumValue() const override { return 100.0; }
  QVariant minimumValue() const override { return 0.0; }
  QVariant minimumStepSize() const override { return 0.0; }

 private:
  double Percent() const { return static_cast<const Bar*>(widget())->Percent(); }
};

QAccessibleInterface* Accessible(const QString&, QObject* object) {
  if (auto* bar = dynamic_cast<Bar*>(object)) return new BarAccessible(bar);
  // Null leaves the object to Qt's other factories.
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  QAccessible::installFactory(Accessible);
}

}  // namespace norvalume::platform::qt
