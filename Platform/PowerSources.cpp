#include "Platform/PowerSources.h"

#include "Platform/Subject.h"

PowerSources& PowerSources::unavailable() {
    struct None final : PowerSources {
        std::optional<BatteryReading> read() override { return std::nullopt; }
        bool watch() override { return false; }
        Publisher<std::monostate> changes() const override { return never.publisher(); }
        Subject<std::monostate> never;
    };
    static None none;
    return none;
}
