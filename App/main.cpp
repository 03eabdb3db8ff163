#include "App/TerminationSignals.h"
#include "Platform/DragPasteboard.h"
#include "Platform/EventMonitorBackend.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Platform/Linux/X11DragPasteboard.h"
#include "Platform/Linux/X11GlobalEventMonitors.h"
#include "Platform/Linux/X11HotKeyRegistrar.h"
#include "Platform/MainQueue.h"
#include "Platform/Qt/QtEventMonitorBackend.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Platform/UserDefaults.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Before QApplication, so no thread exists yet and an early SIGTERM is kept.
    TerminationSignals::install();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvid"));
    // An accessory application: no main window, and closing a panel or a
    // settings window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    TerminationSignals::quitOnSignal(app);

    // Backends of the platform layer, installed before any service touches
    // them. Every service posts its work through the shared main queue; on
    // the application it is the Qt event loop.
    QtMainQueue mainQueue;
    MainQueue::setShared(&mainQueue);
    // Child pipes and local sockets must never end the process on a closed peer.
    ChildProcess::ignoreSigpipe();

    JsonUserDefaults defaults(JsonUserDefaults::defaultPath());
    UserDefaults::setStandard(&defaults);

    const auto postToMain = [&mainQueue](std::function<void()> work) { mainQueue.post(std::move(work)); };
    X11HotKeyRegistrar hotKeys(postToMain);
    HotKeyRegistrar::setShared(&hotKeys);
    X11GlobalEventMonitors globalMonitors(postToMain);
    QtEventMonitorBackend eventMonitors(&globalMonitors);
    EventMonitorBackend::setShared(&eventMonitors);
    X11DragPasteboard dragPasteboard;
    DragPasteboard::setShared(&dragPasteboard);

    const int status = QApplication::exec();

    DragPasteboard::setShared(nullptr);
    EventMonitorBackend::setShared(nullptr);
    HotKeyRegistrar::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
    MainQueue::setShared(nullptr);
    return status;
}
