#include "App/TerminationSignals.h"

#include "App/SingleInstance.h"
#include "Platform/Log.h"
#include "Platform/OwnSaves.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/time.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace TerminationSignals {

namespace {

// Set before the handler is installed and never changed afterwards.
int pipeReadFd = -1;
int pipeWriteFd = -1;
// The watchdog's own pipe: one byte at the first routed signal.
int watchdogReadFd = -1;
int watchdogWriteFd = -1;

// The bounds the watchdog keeps; set before it starts.
Bounds bounds;

// The first routed signal and when it came (CLOCK_MONOTONIC nanoseconds).
std::atomic<int> firstSignal{0};
std::atomic<int64_t> firstSignalAt{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free,
              "the signal handler writes them");

// The quit's step under way (a string literal), none before its first.
std::atomic<const char*> currentStep{nullptr};

// Held while the watchdog ends the process, and taken by the exit handler
// (which runs once main() has returned), so that the C library's exit work
// is never cut short.
std::mutex endMutex;
bool leftMain = false;  // guarded by endMutex

constexpr int routedSignals[] = {SIGTERM, SIGINT};

// How long the last log line may take before the process ends without it
// (a journal or a standard error nobody reads).
constexpr suseconds_t kLastLineLimitUsec = 300'000;

// How often the watchdog looks again while one of Korvid's own saves is under way.
constexpr int64_t kSaveCheckNanoseconds = 20'000'000;

int64_t monotonicNanoseconds() { return OwnSaves::monotonicNanoseconds(); }

int milliseconds(int64_t nanoseconds) { return static_cast<int>(nanoseconds / 1'000'000); }

const char* signalName(int signo) { return signo == SIGINT ? "SIGINT" : "SIGTERM"; }

extern "C" void onTerminationSignal(int signo) {
    const int savedErrno = errno;
    // First: from now on a start waits for this quit instead of handing over
    // to a Korvid about to end, however long the event loop takes to see it.
    SingleInstance::markQuittingFromSignalHandler();
    int none = 0;
    if (firstSignal.compare_exchange_strong(none, signo)) {
        firstSignalAt = monotonicNanoseconds();
        const unsigned char wake = 1;
        [[maybe_unused]] const ssize_t woken = ::write(watchdogWriteFd, &wake, 1);
    }
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe already holds a pending quit, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeWriteFd, &byte, 1);
    errno = savedErrno;
}

extern "C" void onExit() {
    const std::lock_guard lock(endMutex);
    leftMain = true;
}

// What the watchdog measured when it gave up on the quit.
struct Reading {
    int64_t sinceSignal = 0;  // nanoseconds
    int64_t elsewhere = 0;  // of them outside Korvid's own saves
    int saving = 0;  // scopes of saves under way
};

// ", in its step "…"" or ", before its first step".
std::string stepText() {
    const char* step = currentStep.load();
    return step ? std::string(", in its step \"") + step + "\"" : std::string(", before its first step");
}

void logCut(const Reading& reading, bool ceilingReached, int signo) {
    if (ceilingReached) {
        // Scopes nest (a store's save holds the encoding's and the write's), so only whether one is under way tells.
        const char* saving = reading.saving > 0 ? ", Korvid's own save still under way" : "";
        Log::app().error(
            "The quit did not finish within the %d ms ceiling of %{public}s%{public}s%{public}s; ending now",
            static_cast<int>(bounds.ceiling.count()), signalName(signo), saving, stepText());
        return;
    }
    Log::app().error(
        "The quit did not finish: it spent %d ms outside Korvid's own saves, %d ms after %{public}s%{public}s; "
        "ending now",
        milliseconds(reading.elsewhere), milliseconds(reading.sinceSignal), signalName(signo), stepText());
}

void watch() {
    unsigned char wake = 0;
    while (::read(watchdogReadFd, &wake, 1) < 0 && errno == EINTR) {
    }
    // Korvid's own saves do not count against the limit: only the time the
    // quit spends on anything else does. Saves under way at the signal count
    // from the signal on. The ceiling counts everything.
    const int64_t signalled = firstSignalAt.load();
    const int64_t limit = std::chrono::nanoseconds(bounds.limit).count();
    const int64_t ceiling = std::chrono::nanoseconds(bounds.ceiling).count();
    const int64_t busyAtSignal = OwnSaves::busyNanoseconds(OwnSaves::monotonicNanoseconds());
    Reading reading;
    bool ceilingReached = false;
    for (;;) {
        const int64_t now = OwnSaves::monotonicNanoseconds();
        reading.sinceSignal = now - signalled;
        reading.elsewhere = reading.sinceSignal - (OwnSaves::busyNanoseconds(now) - busyAtSignal);
        reading.saving = OwnSaves::underWay();
        if (reading.sinceSignal >= ceiling) {
            ceilingReached = true;
            break;
        }
        if (reading.elsewhere >= limit && reading.saving == 0) break;
        // While a save is under way, look again a moment later.
        const int64_t end =
            std::min(now + std::max<int64_t>(limit - reading.elsewhere, kSaveCheckNanoseconds), signalled + ceiling);
        const timespec until{static_cast<time_t>(end / 1'000'000'000), static_cast<long>(end % 1'000'000'000)};
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
    const std::lock_guard lock(endMutex);
    if (leftMain) return;
    // Should the line itself be held, the process ends without it.
    std::signal(SIGALRM, SIG_DFL);
    itimerval lastLine{};
    lastLine.it_value.tv_usec = kLastLineLimitUsec;
    ::setitimer(ITIMER_REAL, &lastLine, nullptr);
    const int signo = firstSignal.load();
    logCut(reading, ceilingReached, signo);
    ::_exit(cutShortStatus(signo));
}

}  // namespace

bool install(Bounds given) {
    if (pipeWriteFd >= 0) return true;
    int fds[2];
    int watchdogFds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Korvid: no pipe for termination signals: %s", std::strerror(errno));
        return false;
    }
    if (::pipe2(watchdogFds, O_CLOEXEC) != 0) {
        qWarning("Korvid: no pipe for termination signals: %s", std::strerror(errno));
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    bounds = given;
    pipeReadFd = fds[0];
    pipeWriteFd = fds[1];
    watchdogReadFd = watchdogFds[0];
    watchdogWriteFd = watchdogFds[1];
    // The handler writes one byte, once: the write end never blocks it.
    ::fcntl(watchdogWriteFd, F_SETFL, O_NONBLOCK);
    // The exit handler runs before the statics made earlier are destroyed,
    // the watchdog's logger among them.
    Log::app();
    std::atexit(onExit);
    try {
        std::thread(watch).detach();
    } catch (const std::system_error& error) {
        qWarning("Korvid: no watchdog for termination signals: %s", error.what());
    }

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t routed;
    sigemptyset(&routed);
    for (const int signo : routedSignals) {
        ::sigaction(signo, &action, nullptr);
        sigaddset(&routed, signo);
    }
    // A parent may have left them blocked; a blocked SIGTERM would never arrive.
    ::pthread_sigmask(SIG_UNBLOCK, &routed, nullptr);
    return true;
}

void quitOnSignal(QCoreApplication& app) {
    if (pipeReadFd < 0) return;
    auto* notifier = new QSocketNotifier(pipeReadFd, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        unsigned char buffer[64];
        while (::read(pipeReadFd, buffer, sizeof buffer) > 0) {
        }
        // exit, not quit: a window that refuses to close must not keep a
        // terminated application alive.
        QCoreApplication::exit(0);
    });
}

void quitStep(const char* step) {
    currentStep = step;
    const int signo = firstSignal.load();
    if (signo == 0) {
        Log::app().debug("The quit begins its step \"%{public}s\"", step);
        return;
    }
    Log::app().debug("The quit begins its step \"%{public}s\" %d ms after %{public}s", step,
                     milliseconds(monotonicNanoseconds() - firstSignalAt.load()), signalName(signo));
}

}  // namespace TerminationSignals
