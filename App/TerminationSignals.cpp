#include "App/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace TerminationSignals {

namespace {

// Set before the handler is installed and never changed afterwards.
int pipeReadFd = -1;
int pipeWriteFd = -1;

constexpr int routedSignals[] = {SIGTERM, SIGINT};

extern "C" void onTerminationSignal(int signo) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe already holds a pending quit, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeWriteFd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

bool install() {
    if (pipeWriteFd >= 0) return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Korvid: no pipe for termination signals: %s", std::strerror(errno));
        return false;
    }
    pipeReadFd = fds[0];
    pipeWriteFd = fds[1];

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

}  // namespace TerminationSignals
