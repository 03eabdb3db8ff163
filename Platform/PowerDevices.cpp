#include "Platform/PowerDevices.h"

#include "Platform/Subject.h"

#include <cerrno>

PowerDevices& PowerDevices::unavailable() {
    struct None final : PowerDevices {
        Result read() override { return {std::nullopt, -ENOTSUP}; }
        bool watch() override { return false; }
        Publisher<std::monostate> devicesChanged() const override { return never.publisher(); }
        Subject<std::monostate> never;
    };
    static None none;
    return none;
}
