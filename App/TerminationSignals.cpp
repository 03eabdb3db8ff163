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
// The watchdog's own pipe: one byte as the quit begins.
int watchdogReadFd = -1;
int watchdogWriteFd = -1;

// The bounds the watchdog keeps; set before it starts.
Bounds bounds;

// What began the quit (a routed signal's number, or causeCode() of another
// cause; 0 before the quit) and when (CLOCK_MONOTONIC nanoseconds).
std::atomic<int> firstCause{0};
std::atomic<int64_t> firstCauseAt{0};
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

// A cause other than a signal as firstCause holds it: below 0, apart from the signals' numbers.
constexpr int causeCode(Cause cause) { return -1 - static_cast<int>(cause); }
constexpr Cause causeOf(int code) { return static_cast<Cause>(-1 - code); }

// What began the quit, for the log.
const char* causeText(int code) {
    switch (code) {
    case SIGINT: return "SIGINT";
    case causeCode(Cause::trayQuit): return "the tray's Quit";
    case causeCode(Cause::xServerLost): return "the loss of the X server";
    case causeCode(Cause::sessionBusLost): return "the loss of the session bus";
    case causeCode(Cause::exitCall): return "an exit() call";
    case causeCode(Cause::eventLoopEnded): return "the end of the event loop";
    default: return "SIGTERM";
    }
}

// Records `code` as what began the quit and wakes the watchdog, unless a quit
// began already. Async-signal-safe.
void begin(int code) noexcept {
    int none = 0;
    if (!firstCause.compare_exchange_strong(none, code)) return;
    firstCauseAt = monotonicNanoseconds();
    if (watchdogWriteFd < 0) return;
    const unsigned char wake = 1;
    [[maybe_unused]] const ssize_t woken = ::write(watchdogWriteFd, &wake, 1);
}

extern "C" void onTerminationSignal(int signo) {
    const int savedErrno = errno;
    // First: from now on a start waits for this quit instead of handing over
    // to a Korvid about to end, however long the event loop takes to see it.
    SingleInstance::markQuittingFromSignalHandler();
    begin(signo);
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
    int64_t sinceBegin = 0;  // nanoseconds
    int64_t elsewhere = 0;  // of them outside Korvid's own saves
    int saving = 0;  // scopes of saves under way
};

// ", in its step "…"" or ", before its first step".
std::string stepText() {
    const char* step = currentStep.load();
    return step ? std::string(", in its step \"") + step + "\"" : std::string(", before its first step");
}

void logCut(const Reading& reading, bool ceilingReached, int cause) {
    if (ceilingReached) {
        // Scopes nest (a store's save holds the encoding's and the write's), so only whether one is under way tells.
        const char* saving = reading.saving > 0 ? ", Korvid's own save still under way" : "";
        Log::app().error(
            "The quit did not finish within the %d ms ceiling of %{public}s%{public}s%{public}s; ending now",
            static_cast<int>(bounds.ceiling.count()), causeText(cause), saving, stepText());
        return;
    }
    Log::app().error(
        "The quit did not finish: it spent %d ms outside Korvid's own saves, %d ms after %{public}s%{public}s; "
        "ending now",
        milliseconds(reading.elsewhere), milliseconds(reading.sinceBegin), causeText(cause), stepText());
}

void watch() {
    unsigned char wake = 0;
    while (::read(watchdogReadFd, &wake, 1) < 0 && errno == EINTR) {
    }
    // Korvid's own saves do not count against the limit: only the time the
    // quit spends on anything else does. Saves under way as the quit began
    // count from then on. The ceiling counts everything.
    const int64_t began = firstCauseAt.load();
    const int64_t limit = std::chrono::nanoseconds(bounds.limit).count();
    const int64_t ceiling = std::chrono::nanoseconds(bounds.ceiling).count();
    const int64_t busyAtBegin = OwnSaves::busyNanoseconds(OwnSaves::monotonicNanoseconds());
    Reading reading;
    bool ceilingReached = false;
    for (;;) {
        const int64_t now = OwnSaves::monotonicNanoseconds();
        reading.sinceBegin = now - began;
        reading.elsewhere = reading.sinceBegin - (OwnSaves::busyNanoseconds(now) - busyAtBegin);
        reading.saving = OwnSaves::underWay();
        if (reading.sinceBegin >= ceiling) {
            ceilingReached = true;
            break;
        }
        if (reading.elsewhere >= limit && reading.saving == 0) break;
        // While a save is under way, look again a moment later.
        const int64_t end =
            std::min(now + std::max<int64_t>(limit - reading.elsewhere, kSaveCheckNanoseconds), began + ceiling);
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
    const int cause = firstCause.load();
    logCut(reading, ceilingReached, cause);
    ::_exit(cause > 0 ? cutShortStatus(cause) : cutShortStatus(causeOf(cause)));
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

void quitBegins(Cause cause) {
    SingleInstance::markQuitting();
    begin(causeCode(cause));
}

void quitBeginsFromSignalHandler(Cause cause) noexcept {
    SingleInstance::markQuittingFromSignalHandler();
    begin(causeCode(cause));
}

void quitStep(const char* step) {
    currentStep = step;
    const int cause = firstCause.load();
    if (cause == 0) {
        Log::app().debug("The quit begins its step \"%{public}s\"", step);
        return;
    }
    Log::app().debug("The quit begins its step \"%{public}s\" %d ms after %{public}s", step,
                     milliseconds(monotonicNanoseconds() - firstCauseAt.load()), causeText(cause));
}

}  // namespace TerminationSignals
