#pragma once

// While a FullDisk lives (until room()), no file of this process grows: every
// write of a file's bytes fails (EFBIG, "File too large") as writes fail on a
// full disk, for root as for anyone, while reading, creating, renaming and
// removing files still work. Given `largest`, the disk has room for small
// files only: a write fails once its file would grow past that many bytes.
// It lowers the process's soft RLIMIT_FSIZE to `largest` (0: nothing grows)
// and ignores SIGXFSZ, which a write past the limit raises. Process-wide:
// every thread of the test (a store's saver too) meets the full disk.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

class FullDisk {
public:
    explicit FullDisk(rlim_t largest = 0) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &previous_), 0);
        rlimit full = previous_;
        full.rlim_cur = largest;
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
