#pragma once

// A logind inhibitor lock ("idle", who "Korvid", why "Korvid Keep Awake",
// mode "block"), held as the descriptor logind hands out and ended by closing
// it. Only idle is held: the user's own Suspend still works. The display
// kind also asks the session's screen saver (org.freedesktop.ScreenSaver)
// not to blank, where one answers.
//
// Every bus call is made on the inhibitor's own worker thread, one request
// at a time in the order asked, and each waits at most `callTimeout`: a
// hold's answer (logind's lock taken, or why not) is posted to the main
// queue as soon as logind answered, and the screen saver is asked after it
// (not every session has one, so its silence or refusal changes nothing).
// A request superseded before its turn is skipped; a wait under way for a
// superseded one ends at once, and what that request had asked for goes
// with its connection (a lock in flight is closed unread).
//
// Destroying the inhibitor waits for no bus: it wakes the worker out of any
// wait, ends the lock by closing its descriptor and drops the session
// connection unflushed (screen savers end the inhibitions of a caller that
// leaves the bus).

#include "Platform/AliveToken.h"
#include "Platform/IdleInhibitor.h"
#include "Platform/Linux/UniqueFd.h"
#include "Platform/MainQueue.h"
#include "Platform/SerialWorker.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

struct sd_bus;

class LogindIdleInhibitor final : public IdleInhibitor {
public:
    // Seconds one call may take, logind's Inhibit or the screen saver's
    // Inhibit or UnInhibit: a bus or daemon slower than this counts as gone.
    static constexpr double kCallTimeout = 5;

    explicit LogindIdleInhibitor(MainQueue& queue, double callTimeout = kCallTimeout);
    ~LogindIdleInhibitor() override;
    LogindIdleInhibitor(const LogindIdleInhibitor&) = delete;
    LogindIdleInhibitor& operator=(const LogindIdleInhibitor&) = delete;

    void hold(bool display, std::function<void(int)> completion) override;
    void release() override;

    static constexpr const char* kWhat = "idle";
    static constexpr const char* kWho = "Korvid";
    static constexpr const char* kWhy = "Korvid Keep Awake";

private:
    // Main thread: numbers a new request, the newest from then on, and wakes
    // the worker out of a wait for an older one.
    uint64_t supersede();

    // Worker thread only.
    bool superseded(uint64_t request) const;
    int takeLock(uint64_t request);
    void inhibitScreenSaver(uint64_t request);
    void releaseHeld(uint64_t request);
    // Waits on `bus` until `done` holds, `deadline` (CLOCK_MONOTONIC
    // microseconds) passes (-ETIMEDOUT) or `request` is superseded (-ECANCELED).
    int await(sd_bus* bus, const bool& done, uint64_t deadline, uint64_t request);
    uint64_t deadline() const;

    MainQueue::Poster mainQueue_;
    const double callTimeout_;
    // The newest request's number: requests_ on the main thread, latest_ as
    // the worker reads it.
    uint64_t requests_ = 0;
    std::atomic<uint64_t> latest_{0};
    std::atomic<bool> stopping_{false};
    // Written at every request and at destruction: ends the worker's poll.
    UniqueFd wake_;
    // What is held: the worker's, and the destructor's once the worker ended.
    UniqueFd lock_;
    // Screen savers end an inhibition when its caller leaves the bus: the
    // connection stays open while the cookie is held.
    sd_bus* session_ = nullptr;
    std::optional<uint32_t> screenSaverCookie_;
    AliveToken alive_;
    std::optional<SerialWorker> worker_;
};
