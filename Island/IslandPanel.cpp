#include "Island/IslandPanel.h"

#include <QWindow>

IslandPanel::IslandPanel(PanelWindows& windows, QWidget* parent) : QWidget(parent), windows_(windows) {
    // A plain top-level window, not a Qt::Tool: Qt makes a tool window
    // transient for the application's window group, and window managers then
    // stack it among the application's other windows instead of above
    // everything.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Korvid Island"));
    // The native window exists from here on, so its states can be set before it is first shown.
    keepAboveOnAllWorkspaces();
}

void IslandPanel::setAllowsKey(bool allows) {
    if (allows == allowsKey_) return;
    allowsKey_ = allows;
    // Changed on the native window in place: changing a top-level widget's
    // flags would recreate the window.
    if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowDoesNotAcceptFocus, !allows);
    setAttribute(Qt::WA_X11DoNotAcceptFocus, !allows);
}

PanelWindows::WindowId IslandPanel::nativeId() { return static_cast<PanelWindows::WindowId>(winId()); }

void IslandPanel::keepAboveOnAllWorkspaces() { windows_.keepAboveOnAllWorkspaces(nativeId()); }
