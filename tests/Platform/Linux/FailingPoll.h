#pragma once

// Makes poll() fail in this test executable, to reach the code that handles a
// failing poll. While a FailingPolls exists, every poll() over at least
// `minimumDescriptors` descriptors fails with EINVAL; smaller ones (a lone
// wait for a process to end) work as usual.
//
// While an InterruptedPolls exists, the polls of the thread that made it are
// interrupted as a signal arriving during the wait leaves them (EINTR, at
// once): each wait fails `times` times in a row and then waits as usual, the
// next one fails as often again, and so on. Other threads' polls work as usual.

#include <poll.h>

class FailingPolls {
public:
    explicit FailingPolls(nfds_t minimumDescriptors);
    ~FailingPolls();
    FailingPolls(const FailingPolls&) = delete;
    FailingPolls& operator=(const FailingPolls&) = delete;
};

class InterruptedPolls {
public:
    explicit InterruptedPolls(int times);
    ~InterruptedPolls();
    InterruptedPolls(const InterruptedPolls&) = delete;
    InterruptedPolls& operator=(const InterruptedPolls&) = delete;

    // The polls interrupted so far.
    int interruptions() const;
};
