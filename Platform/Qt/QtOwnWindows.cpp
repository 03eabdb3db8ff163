#include "Platform/Qt/QtOwnWindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

QtOwnWindows::QtOwnWindows() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->installEventFilter(this);
        connect(app, &QGuiApplication::focusWindowChanged, this, [this] { refresh(); });
    }
    state_ = current();
}

QtOwnWindows::~QtOwnWindows() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool QtOwnWindows::takesKeysWhileShown(const QWindow& window) {
    if (!window.isVisible()) return false;
    const Qt::WindowType type = window.type();
    if (type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup) return true;
    if (window.modality() != Qt::NonModal) return true;
    return window.property(kTakesKeysWhileShownProperty).toBool();
}

OwnWindows::State QtOwnWindows::current() {
    State state;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return state;
    if (QWindow* focus = QGuiApplication::focusWindow()) state.focused = static_cast<std::uint64_t>(focus->winId());
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (takesKeysWhileShown(*window)) {
            state.keyTakerShown = true;
            break;
        }
    return state;
}

bool QtOwnWindows::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide) return false;
    const bool isWindow =
        watched->isWindowType() || (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow());
    if (isWindow) {
        refresh();
        refreshSoon();
    }
    return false;
}

void QtOwnWindows::refresh() {
    const State now = current();
    if (now == state_) return;
    state_ = now;
    changed_.send(std::monostate{});
}

void QtOwnWindows::refreshSoon() {
    if (refreshPosted_) return;
    refreshPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPosted_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}
