#include "UI/Components/ContextMenu.h"

#include "Services/Island/IslandInteraction.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Runs `work` on a later turn of the event loop, once the menu's own handling
// of the pick is over, unless the guard it needs is gone by then.
void runLater(const QPointer<QObject>& guard, bool guarded, const std::function<void()>& work) {
    QObject* context = guarded ? guard.data() : QCoreApplication::instance();
    if (!context || !work) return;
    QTimer::singleShot(0, context, [guard, guarded, work] {
        if (guarded && !guard) return;
        work();
    });
}

}  // namespace

ContextMenu::ContextMenu(QWidget* anchor, QObject* guard)
    : QMenu(anchor ? anchor->window() : nullptr), guard_(guard), guarded_(guard != nullptr) {
    // Hidden for good: a picked item's work is already queued.
    connect(this, &QMenu::aboutToHide, this, [this] {
        hold_.cancel();
        deleteLater();
    });
}

ContextMenu::~ContextMenu() = default;

ContextMenu* ContextMenu::owner(QMenu& menu) {
    for (QWidget* widget = &menu; widget; widget = widget->parentWidget()) {
        if (auto* top = qobject_cast<ContextMenu*>(widget)) return top;
        if (!qobject_cast<QMenu*>(widget)) break;
    }
    return nullptr;
}

QAction* ContextMenu::addItem(const QString& text, std::function<void()> work, const QIcon& icon) {
    return addItem(*this, text, std::move(work), icon);
}

QAction* ContextMenu::addItem(QMenu& submenu, const QString& text, std::function<void()> work, const QIcon& icon) {
    QAction* action = submenu.addAction(icon, text);
    const ContextMenu* top = owner(submenu);
    QPointer<QObject> guard = top ? top->guard_ : QPointer<QObject>();
    const bool guarded = top && top->guarded_;
    QObject::connect(action, &QAction::triggered, action,
                     [guard, guarded, work = std::move(work)] { runLater(guard, guarded, work); });
    return action;
}

void ContextMenu::open(const QPoint& at) {
    if (isOpen()) return;
    if (actions().isEmpty()) {
        deleteLater();
        return;
    }
    hold_ = IslandInteraction::shared().hold(CloseBlocker::menu);
    popup(at);
}
