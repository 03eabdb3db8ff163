#pragma once

// While a FullDisk lives (until room()), no file of this process grows: every
// write of a file's bytes fails (EFBIG, "File too large") as writes fail on a
// full disk, for root as for anyone, while reading, creating, renaming and
// removing files still work. It lowers the process's soft RLIMIT_FSIZE to 0
// and ignores SIGXFSZ, which a write past the limit raises. Process-wide:
// every thread of the test (a store's saver too) meets the full disk.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

class FullDisk {
public:
    FullDisk() {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &previous_), 0);
        rlimit full = previous_;
        full.rlim_cur = 0;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        full_ = true;
    }
    ~FullDisk() { room(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Room again: files grow as before.
    void room() {
        if (!full_) return;
        full_ = false;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &previous_), 0);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
    bool full_ = false;
};
