#include "App/TerminationSignals.h"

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

    return QApplication::exec();
}
