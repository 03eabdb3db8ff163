#include "App/EmergencyExit.h"

#include "App/TerminationSignals.h"

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<EmergencyExit*> gArmed{nullptr};
std::thread::id gMainThread;
std::mutex gQuitMutex;  // guards the two below
std::function<void()> gQuit;
EmergencyExit::Post gPost;
std::atomic<bool> gQuitStarted{false};

[[noreturn]] void endNow(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

// Runs the quit once; a second caller (or an exit() inside it) finds it started.
void quitOnce() {
    if (gQuitStarted.exchange(true)) return;
    std::function<void()> quit;
    {
        std::lock_guard lock(gQuitMutex);
        quit = gQuit;
    }
    if (quit) quit();
}

}  // namespace

EmergencyExit::EmergencyExit() {
    gMainThread = std::this_thread::get_id();
    gQuitStarted = false;
    gArmed = this;
}

EmergencyExit::~EmergencyExit() {
    gArmed = nullptr;
    std::lock_guard lock(gQuitMutex);
    gQuit = nullptr;
    gPost = nullptr;
}

void EmergencyExit::setQuit(std::function<void()> quit, Post post) {
    std::lock_guard lock(gQuitMutex);
    gQuit = std::move(quit);
    gPost = std::move(post);
}

void EmergencyExit::runQuit() { quitOnce(); }

void EmergencyExit::intercept(int status) {
    if (!gArmed.load()) return;
    // The quit has begun, whichever thread ends the process: marked, and its
    // watchdog going, before the quit runs, which for another thread waits
    // for the main queue. In whatever state exit() was called, only
    // async-signal-safe work.
    TerminationSignals::quitBeginsFromSignalHandler(TerminationSignals::Cause::exitCall);
    if (std::this_thread::get_id() == gMainThread) {
        // An exit() inside the quit itself finds it started and ends here.
        quitOnce();
        endNow(status);
    }
    Post post;
    {
        std::lock_guard lock(gQuitMutex);
        post = gPost;
    }
    if (post && !gQuitStarted.load()) {
        post([status] {
            quitOnce();
            endNow(status);
        });
        std::this_thread::sleep_for(kOtherThreadWait);
    }
    endNow(status);
}

// The process's exit(): libraries call it through their link to the C
// library, which this definition in the program takes the place of.
extern "C" [[noreturn]] void exit(int status) noexcept {
    EmergencyExit::intercept(status);
    using Exit = void (*)(int);
    static const auto cExit = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"));
    if (cExit) cExit(status);
    endNow(status);
}
