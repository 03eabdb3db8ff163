#include "Features/Settings/SettingsWheelGuard.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The picker, spin box or slider that `widget` is or belongs to (a spin box's
// line edit, a picker's own children).
QWidget* controlOf(QWidget* widget) {
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return w;
        // A scroll bar is the page's own: it scrolls.
        if (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w)) return w;
    }
    return nullptr;
}

QAbstractScrollArea* pageOf(QWidget* control) {
    for (QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
    return nullptr;
}

}  // namespace

SettingsWheelGuard::SettingsWheelGuard(QWidget& window) : QObject(&window), window_(window) {
    qApp->installEventFilter(this);
}

SettingsWheelGuard::~SettingsWheelGuard() { qApp->removeEventFilter(this); }

QWidget* SettingsWheelGuard::heldControl(QWidget* target) {
    QWidget* control = controlOf(target);
    if (!control || control->hasFocus() || control->isAncestorOf(QApplication::focusWidget())) return nullptr;
    if (auto* picker = qobject_cast<QComboBox*>(control); picker && picker->view() && picker->view()->isVisible())
        return nullptr;
    return pageOf(control) ? control : nullptr;
}

bool SettingsWheelGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Wheel && type != QEvent::Show) || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != &window_) return false;
    if (type == QEvent::Show) {
        // A wheel from the window system focuses a control that takes focus by
        // wheel before anything sees it: these take it by click and tab only.
        if (controlOf(target) == target && target->focusPolicy() == Qt::WheelFocus)
            target->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    QWidget* control = heldControl(target);
    if (!control) return false;
    // The page scrolls by the same turn; the control never sees it.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    QScrollBar* bar = pageOf(control)->verticalScrollBar();
    QWheelEvent forwarded(bar->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                          wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                          wheel->source());
    QCoreApplication::sendEvent(bar, &forwarded);
    return true;
}
