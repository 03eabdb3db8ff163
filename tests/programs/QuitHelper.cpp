// Korvid's quit wired as the application wires it, for the test of losing
// the X server: Qt on the X server (QT_QPA_PLATFORM=xcb), the emergency exit,
// the termination signals and the observer of X server loss as in main(), a
// window on the server, the notes in the support folder (KORVID_SUPPORT_DIR)
// and the settings; the quit writes the notes and the settings.
//
// Prints "ready" once it runs. Commands on standard input, one per line:
//   note <text>   the note's text becomes <text> (its save is then pending
//                 for 0.8 s); prints "noted"

#include "App/EmergencyExit.h"
#include "App/TerminationSignals.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Platform/Linux/StderrLogSink.h"
#include "Platform/Linux/X11DesktopActivity.h"
#include "Platform/Linux/X11ServerLoss.h"
#include "Platform/Log.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Platform/SharedInstance.h"
#include "Services/Notes/NotesService.h"
#include "tests/programs/StdinLines.h"

#include <QApplication>
#include <QWidget>

#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    EmergencyExit emergencyExit;
    TerminationSignals::install();
    Log::setSink(std::make_shared<StderrLogSink>());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TerminationSignals::quitOnSignal(app);
    QtMainQueue mainQueue;
    ScopedShared<MainQueue> mainQueueShared(mainQueue);
    JsonUserDefaults defaults(JsonUserDefaults::defaultPath());
    X11ServerLoss::setObserver([toMain = mainQueue.poster()] {
        TerminationSignals::quitBegins(TerminationSignals::Cause::xServerLost);
        toMain.post([] { QCoreApplication::exit(1); });
    });
    X11DesktopActivity desktop([&mainQueue](std::function<void()> work) { mainQueue.post(std::move(work)); });
    NotesService notes(mainQueue, NotesService::defaultFile());
    QWidget window;
    window.resize(200, 100);
    window.show();

    onStdinLines(app, [&notes](const std::string& line) {
        if (line.rfind("note ", 0) == 0) {
            notes.update(line.substr(5));
            std::cout << "noted" << std::endl;
        }
    });

    emergencyExit.setQuit(
        [&] {
            notes.flush();
            defaults.flush();
        },
        [toMain = mainQueue.poster()](std::function<void()> work) { toMain.post(std::move(work)); });
    mainQueue.post([] { std::cout << "ready" << std::endl; });
    const int status = QApplication::exec();
    emergencyExit.runQuit();
    return status;
}
