#pragma once

// The clipboard's owner watch (X11ClipboardOwner) on a thread of its own, so
// that no thread of the application ever waits for another application's
// answer: jobs posted here make every request and wait for every answer, one
// job at a time in the order posted, and between jobs the thread takes the
// changes and late answers as they come, and drains the pieces of transfers
// not taken.
//
// Each job's waits end, all together, `budget` after the job begins (see
// X11ClipboardOwner::setDeadline). Destruction interrupts the job under way
// (every wait of it ends at once, nobody more is asked), drops the jobs not
// begun, joins the thread and hears out the transfers still being drained
// (X11ClipboardOwner's destruction).
//
// Make and destroy it on one thread; post() and changesSeen() from any.

#include "Platform/Linux/X11ClipboardOwner.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

class X11ClipboardReader {
public:
    using Job = std::function<void(X11ClipboardOwner&)>;

    // None without a reachable display or without the XFixes extension.
    static std::unique_ptr<X11ClipboardReader> open(const char* displayName = nullptr);
    // On the server that `display` (another connection, e.g. Qt's) talks to.
    static std::unique_ptr<X11ClipboardReader> openBeside(Display* display);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    void post(Job job, std::chrono::milliseconds budget);
    // The clipboard's changes the thread has counted so far.
    std::uint64_t changesSeen() const { return owner_->changesSeen(); }

    // Whether anyone owns the clipboard, asked of the server on `display`
    // (a round trip to the server; no owner is asked anything).
    static bool hasOwner(Display* display);

private:
    X11ClipboardReader(std::unique_ptr<X11ClipboardOwner> owner, int wakeFd);
    void run();

    std::unique_ptr<X11ClipboardOwner> owner_;
    int wakeFd_;
    std::mutex mutex_;
    std::deque<std::pair<Job, std::chrono::milliseconds>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};
