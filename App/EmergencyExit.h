#pragma once

// A library that ends the process with exit() from inside the event loop
// would skip the application's quit. Qt's X11 platform does so when its
// connection to the X server breaks (a logout, a crashed server): exit(1)
// inside event processing. exit() then destroys the static objects while the
// other threads run and everything main() made still lives, which breaks the
// heap, and no store is flushed.
//
// While an EmergencyExit lives, an exit() called on the main thread runs the
// quit given to setQuit() (the same steps as the normal quit after the event
// loop: stores flushed, api.json removed, helpers stopped) and then ends the
// process at once with exit()'s status; one called on another thread hands
// the quit to the main queue and ends the process once it ran (after at most
// kOtherThreadWait); either way the instance lock says at once that Korvid
// is quitting (SingleInstance), and the quit is bounded as any other
// (TerminationSignals). main() runs the quit itself after the event loop
// (runQuit); an exit() after that ends the process at once. A return from
// main() after the object is gone is the ordinary exit.
//
//   EmergencyExit emergencyExit;                       // first in main()
//   …
//   emergencyExit.setQuit([&] { … }, mainQueue.poster());
//   const int status = QApplication::exec();
//   emergencyExit.runQuit();

#include <chrono>
#include <functional>

class EmergencyExit {
public:
    static constexpr std::chrono::seconds kOtherThreadWait{3};
    using Post = std::function<void(std::function<void()>)>;

    EmergencyExit();
    ~EmergencyExit();
    EmergencyExit(const EmergencyExit&) = delete;
    EmergencyExit& operator=(const EmergencyExit&) = delete;

    // `quit` runs at most once, on the main thread; `post` hands work to the main queue from any thread.
    void setQuit(std::function<void()> quit, Post post);
    // Runs the quit now unless it ran already.
    void runQuit();

    // What the process's exit() does first: returns only when no
    // EmergencyExit is armed (then the ordinary exit goes on).
    static void intercept(int status);
};
