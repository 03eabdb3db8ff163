#include "UI/Components/AdjustableElement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

class AdjustableAccessible final : public QAccessibleWidget {
public:
    AdjustableAccessible(QWidget* widget, AdjustableElement& element)
        : QAccessibleWidget(widget, QAccessible::Slider), element_(element) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return element_.accessibilityLabel();
        if (t == QAccessible::Value) return element_.accessibilityValue();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override {
        if (name == increaseAction()) element_.accessibilityIncrement();
        if (name == decreaseAction()) element_.accessibilityDecrement();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    AdjustableElement& element_;  // the widget itself, which outlives its interface
};

QAccessibleInterface* adjustableAccessible(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* element = dynamic_cast<AdjustableElement*>(widget)) return new AdjustableAccessible(widget, *element);
    return nullptr;
}

}  // namespace

void AdjustableElement::installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(adjustableAccessible);
        return true;
    }();
    (void)installed;
}
