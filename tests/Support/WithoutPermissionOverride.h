#pragma once

// Runs `body` on a thread that cannot bypass file permissions, so a
// read-only folder is read-only and a file of mode 000 unreadable even when
// the tests run as root. Capabilities are per thread on Linux (threads that
// `body` starts inherit them), so the rest of the process keeps its own.

#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

inline void withoutPermissionOverride(const std::function<void()>& body) {
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) == 0) {
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                data[cap / 32].effective &= ~(1u << (cap % 32));
            syscall(SYS_capset, &header, data);
        }
        body();
    }).join();
}
