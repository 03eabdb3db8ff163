#pragma once

// A window manager of the test's own on a private X server, on a thread of
// its own: it takes the root window's redirection and answers map requests as
// the test scripts it, keeping each window's WM_STATE as a manager does
// (normal once it maps a window, iconic when it minimises one, removed when
// the client withdraws it). Configure requests are granted as asked; windows
// are not framed. Torn down with the object.
//
//   ScriptedWindowManager manager(server.display(), ScriptedWindowManager::Maps::firstDropped);
//   if (!manager.ready()) GTEST_SKIP() << manager.failure();
//
// `firstDropped` drops the first map request of each window, as a manager
// that is starting may: openbox, started at the same moment as a client,
// leaves a request that came while it started unanswered until another event
// wakes it, or drops it. The header leaves Xlib out; windows are X window ids.

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

class ScriptedWindowManager {
public:
    enum class Maps { answered, dropped, firstDropped };

    // `announced`: names itself through the root window's _NET_SUPPORTING_WM_CHECK from the start.
    ScriptedWindowManager(const std::string& display, Maps maps, bool announced = true);
    ~ScriptedWindowManager();
    ScriptedWindowManager(const ScriptedWindowManager&) = delete;
    ScriptedWindowManager& operator=(const ScriptedWindowManager&) = delete;

    bool ready() const { return ready_; }
    const std::string& failure() const { return failure_; }

    // How map requests are answered from now on.
    void setMaps(Maps maps);
    // Names itself through _NET_SUPPORTING_WM_CHECK, as a manager does once it has started.
    void announce();
    // Minimises the window: unmaps it and marks it iconic. Returns once done.
    void iconify(unsigned long window);
    // The map requests the window made so far.
    int mapRequests(unsigned long window) const;

private:
    void run();
    // Runs `work` on the manager's thread and waits until it ran.
    void onThread(std::function<void()> work);
    // On the manager's thread.
    void handle(union _XEvent& event);
    void setManagerState(unsigned long window, long state);

    struct _XDisplay* display_ = nullptr;
    std::thread thread_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    bool ready_ = false;
    std::string failure_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    Maps maps_;  // guarded by mutex_
    std::map<unsigned long, int> requests_;  // guarded by mutex_
    std::vector<std::function<void()>> work_;  // guarded by mutex_
    std::uint64_t asked_ = 0, ran_ = 0;  // guarded by mutex_
    std::map<unsigned long, bool> unmappedByUs_;  // the manager's thread only
};
