#include "App/TerminationSignals.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/MainQueue.h"
#include "Platform/Qt/QtMainQueue.h"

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

    // Every service posts its work through the shared main queue; on the
    // application it is the Qt event loop. Installed before any service starts.
    QtMainQueue mainQueue;
    MainQueue::setShared(&mainQueue);
    // Child pipes and local sockets must never end the process on a closed peer.
    ChildProcess::ignoreSigpipe();

    const int status = QApplication::exec();
    MainQueue::setShared(nullptr);
    return status;
}
