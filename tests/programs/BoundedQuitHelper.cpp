// Korvid's quit, bounded as the application bounds it but with the bounds
// the test gives, and begun as the application begins it: wired as main()
// wires it (the emergency exit, the termination signals, the observers of the
// X server's and the session bus's loss, the tray's Quit), over a store saved
// on a saver's thread as the clipboard history is. Arguments: the limit and
// the ceiling in milliseconds, and the store's file. Its log goes to
// standard output.
//
// Prints "ready" once its event loop runs. Commands on standard input, one per line:
//   save   hands the saver a save of the store whose encoding never ends;
//          prints "saving" once the encoding has begun
//   hold   the quit, after waiting for the saver, is held for good in a
//          step of its own (as by a library waiting on another program);
//          prints "holding"
//   tray   the quit begins as the tray's Quit begins it
//   x      the X server is lost, as a connection of Korvid's reports it
//   bus    the session bus is lost, as its watch reports it
//   exit   exit(1) on the main thread inside the event loop, as Qt's X11
//          platform calls it
// The quit's steps: "store" waits for the saver, then "held" (with hold).

#include "App/EmergencyExit.h"
#include "App/TerminationSignals.h"
#include "Platform/Linux/StderrLogSink.h"
#include "Platform/Linux/X11ServerLoss.h"
#include "Platform/Log.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/StoreSaver.h"
#include "tests/programs/StdinLines.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// A store whose encoding never ends, as one held by a stalled disk would not.
struct Endless {};

void to_json(nlohmann::json&, const Endless&) {
    std::cout << "saving" << std::endl;
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: korvid-bounded-quit-helper LIMIT-MS CEILING-MS FILE\n";
        return 2;
    }
    EmergencyExit emergencyExit;
    TerminationSignals::install(
        {std::chrono::milliseconds(std::atoll(argv[1])), std::chrono::milliseconds(std::atoll(argv[2]))});
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
    Log::setSink(std::make_shared<StderrLogSink>());
    const std::filesystem::path file = argv[3];
    QCoreApplication app(argc, argv);
    TerminationSignals::quitOnSignal(app);
    QtMainQueue mainQueue;
    X11ServerLoss::setObserver([toMain = mainQueue.poster()] {
        TerminationSignals::quitBegins(TerminationSignals::Cause::xServerLost);
        toMain.post([] { QCoreApplication::exit(1); });
    });
    const auto sessionBusLost = [toMain = mainQueue.poster()] {
        TerminationSignals::quitBegins(TerminationSignals::Cause::sessionBusLost);
        Log::app().error("Lost the connection to the session bus; quitting");
        toMain.post([] { QCoreApplication::exit(1); });
    };
    StoreSaver saver;
    bool hold = false;

    onStdinLines(app, [&saver, &hold, file, sessionBusLost](const std::string& line) {
        if (line == "save") {
            saver.save([file] { AppPaths::writeJSON(Endless{}, file); });
        } else if (line == "hold") {
            hold = true;
            std::cout << "holding" << std::endl;
        } else if (line == "tray") {
            TerminationSignals::quitBegins(TerminationSignals::Cause::trayQuit);
            QCoreApplication::exit(0);
        } else if (line == "x") {
            X11ServerLoss::report(":0");
        } else if (line == "bus") {
            sessionBusLost();
        } else if (line == "exit") {
            std::exit(1);
        }
    });

    emergencyExit.setQuit(
        [&saver, &hold] {
            TerminationSignals::quitBegins(TerminationSignals::Cause::eventLoopEnded);
            TerminationSignals::quitStep("store");
            saver.flush();
            TerminationSignals::quitStep("held");
            while (hold) ::pause();
        },
        [toMain = mainQueue.poster()](std::function<void()> work) { toMain.post(std::move(work)); });
    QMetaObject::invokeMethod(
        &app, [] { std::cout << "ready" << std::endl; }, Qt::QueuedConnection);
    const int status = QCoreApplication::exec();
    emergencyExit.runQuit();
    return status;
}
