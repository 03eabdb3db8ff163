#include "Platform/IdleInhibitor.h"

#include <cerrno>

IdleInhibitor& IdleInhibitor::unavailable() {
    struct None final : IdleInhibitor {
        int hold(bool) override { return -ENOTSUP; }
        void release() override {}
    };
    static None none;
    return none;
}
