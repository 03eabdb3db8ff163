#include "UI/WindowFront.h"

#include "Platform/OwnWindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

void WindowFront::bring(QWidget& window) {
    if (window.isVisible()) {
        QEvent check(QEvent::Type(OwnWindows::kBroughtForwardEvent));
        QCoreApplication::sendEvent(&window, &check);
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
}
