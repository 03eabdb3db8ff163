// api-harness: the local API server as the application runs it (the epoll
// listener, the /proc caller lookup, the real live-activity centre and the
// registry in a support folder) over stand-ins for the island, the music
// player, the shelf and the consent window. The curl suite and the load
// benchmark talk to it.
//
//   api-harness [--ports FIRST-LAST] [--support FOLDER] [--allow-after SECONDS]
//
// The stand-in consent window answers by the name a program asks under:
// a name starting with "deny" is denied at once, one starting with "wait"
// is never answered, any other is allowed SECONDS (default 1) after the
// window opened. The log goes to standard error. SIGTERM or SIGINT ends it
// (removing api.json).

#include "tests/Services/API/APIFakes.h"

#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/HTTPListener.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/EpollHTTPListener.h"
#include "Platform/Linux/ProcCallerLookup.h"
#include "Platform/Linux/StderrLogSink.h"
#include "Platform/Log.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Services/API/APIServer.h"
#include "Services/Island/LiveActivityCenter.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2];

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    uint16_t firstPort = APIServer::kFirstPort;
    uint16_t lastPort = APIServer::kLastPort;
    std::string support;
    double allowAfter = 1.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--ports") {
            const auto dash = value.find('-');
            firstPort = static_cast<uint16_t>(std::stoi(value.substr(0, dash)));
            lastPort = dash == std::string::npos ? firstPort : static_cast<uint16_t>(std::stoi(value.substr(dash + 1)));
        } else if (option == "--support") {
            support = value;
        } else if (option == "--allow-after") {
            allowAfter = std::stod(value);
        } else {
            std::cerr << "api-harness: unknown option " << option << "\n";
            return 2;
        }
    }
    if (support.empty()) {
        const char* fromEnvironment = std::getenv("KORVID_SUPPORT_DIR");
        if (!fromEnvironment) {
            std::cerr << "api-harness: give --support or KORVID_SUPPORT_DIR\n";
            return 2;
        }
        support = fromEnvironment;
    }

    Log::setSink(std::make_shared<StderrLogSink>());
    ChildProcess::ignoreSigpipe();
    QCoreApplication app(argc, argv);
    QtMainQueue queue;
    ScopedShared<MainQueue> queueShared(queue);

    if (::pipe2(signalPipe, O_CLOEXEC) != 0) return 1;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QSocketNotifier quitNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });

    EpollHTTPListener listener(queue);
    ProcCallerLookup callers(queue);
    APITesting::RecordingPresenter presenter;
    APIConsent consent(queue, presenter);
    presenter.onShow = [&](const APIConsentQuestion& question) {
        const std::string& name = question.kind == APIConsentQuestion::Kind::access ? question.name : question.appName;
        std::cerr << "api-harness: consent asked for " << name << " program " << question.program.value_or("(unknown)")
                  << "\n";
        if (name.starts_with("deny")) {
            queue.post([&consent] { consent.answerCurrent(false); });
        } else if (!name.starts_with("wait")) {
            const auto id = consent.current();
            queue.postAfter(std::max(allowAfter, APIConsent::kAllowDelay + 0.01), [&consent, id] {
                if (consent.current() == id) consent.answerCurrent(true);
            });
        }
    };
    LiveActivityCenter centre(queue);
    FakeSoundPlayer sounds;
    FakeWorkspace workspace;
    APIActivities activities({queue, centre, sounds, workspace, consent});
    APITesting::FakeMusic music;
    APITesting::FakeShelf shelf;
    APITesting::FakeIsland island;

    const auto started = std::chrono::steady_clock::now();
    APIServer::Configuration configuration;
    configuration.supportFolder = support;
    configuration.version = "dev";
    configuration.pid = ::getpid();
    configuration.uid = ::getuid();
    configuration.lastPort = lastPort;
    APIServer server(
        {queue, listener, callers, consent, activities, music, shelf,
         [started] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); },
         APITokens::systemRandom()},
        configuration);
    server.start(firstPort);
    return QCoreApplication::exec();
}
