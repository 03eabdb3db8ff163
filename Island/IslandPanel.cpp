#include "Island/IslandPanel.h"

#include <QMouseEvent>
#include <QWindow>

IslandPanel::IslandPanel(PanelWindows& windows, QWidget* parent) : QWidget(parent), windows_(windows) {
    // A plain top-level window, not a Qt::Tool: Qt makes a tool window
    // transient for the application's window group, and window managers then
    // stack it among the application's other windows instead of above
    // everything. It never asks for the focus (no input hint): makeKey()
    // sets it from here when a view needs typed keys.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // Qt shows tooltips only over the active window, which this one never is.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Korvid Island"));
    // The native window exists from here on, so its states can be set before it is first shown.
    keepAboveOnAllWorkspaces();
    // Presses reach the window before any view in it.
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
}

void IslandPanel::setAllowsKey(bool allows) { allowsKey_ = allows; }

bool IslandPanel::makeKey() {
    if (!allowsKey_ || !isVisible()) return false;
    return windows_.focus(nativeId());
}

bool IslandPanel::takesTypedText(const QWidget* widget) {
    for (; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        const QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
        if (target->isEnabled() && (target->focusPolicy() & Qt::ClickFocus) &&
            target->testAttribute(Qt::WA_InputMethodEnabled))
            return true;
    }
    return false;
}

bool IslandPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched == windowHandle() && allowsKey_ && !isActiveWindow()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (takesTypedText(childAt(press->position().toPoint()))) makeKey();
    }
    return QWidget::eventFilter(watched, event);
}

PanelWindows::WindowId IslandPanel::nativeId() { return static_cast<PanelWindows::WindowId>(winId()); }

void IslandPanel::keepAboveOnAllWorkspaces() { windows_.keepAboveOnAllWorkspaces(nativeId()); }
