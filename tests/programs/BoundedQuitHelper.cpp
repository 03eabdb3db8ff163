// Korvid's quit on SIGTERM, bounded as the application bounds it but with
// the bounds the test gives, over a store saved on a saver's thread as the
// clipboard history is. Arguments: the limit and the ceiling in
// milliseconds, and the store's file. Its log goes to standard output.
//
// Prints "ready" once its event loop runs. Commands on standard input, one per line:
//   save   hands the saver a save of the store whose encoding never ends;
//          prints "saving" once the encoding has begun
//   hold   the quit, after waiting for the saver, is held for good in a
//          step of its own (as by a library waiting on another program);
//          prints "holding"
// The quit's steps: "store" waits for the saver, then "held" (with hold).

#include "App/TerminationSignals.h"
#include "Platform/Linux/StderrLogSink.h"
#include "Platform/Log.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/StoreSaver.h"
#include "tests/programs/StdinLines.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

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
    TerminationSignals::install(
        {std::chrono::milliseconds(std::atoll(argv[1])), std::chrono::milliseconds(std::atoll(argv[2]))});
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
    Log::setSink(std::make_shared<StderrLogSink>());
    const std::filesystem::path file = argv[3];
    QCoreApplication app(argc, argv);
    TerminationSignals::quitOnSignal(app);
    StoreSaver saver;
    bool hold = false;

    onStdinLines(app, [&saver, &hold, file](const std::string& line) {
        if (line == "save") {
            saver.save([file] { AppPaths::writeJSON(Endless{}, file); });
        } else if (line == "hold") {
            hold = true;
            std::cout << "holding" << std::endl;
        }
    });

    QMetaObject::invokeMethod(
        &app, [] { std::cout << "ready" << std::endl; }, Qt::QueuedConnection);
    const int status = QCoreApplication::exec();
    TerminationSignals::quitStep("store");
    saver.flush();
    TerminationSignals::quitStep("held");
    while (hold) ::pause();
    return status;
}
