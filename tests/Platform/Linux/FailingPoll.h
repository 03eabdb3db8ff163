#pragma once

// Makes poll() fail in this test executable, to reach the code that handles a
// failing poll. While a FailingPolls exists, every poll() over at least
// `minimumDescriptors` descriptors fails with EINVAL; smaller ones (a lone
// wait for a process to end) work as usual.

#include <poll.h>

class FailingPolls {
public:
    explicit FailingPolls(nfds_t minimumDescriptors);
    ~FailingPolls();
    FailingPolls(const FailingPolls&) = delete;
    FailingPolls& operator=(const FailingPolls&) = delete;
};
