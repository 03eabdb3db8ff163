#include "Platform/HotKeyRegistrar.h"

namespace {

class NoHotKeys final : public HotKeyRegistrar {
public:
    Result registerHotKey(std::uint32_t, std::uint32_t, HotKeyID) override {
        return {kStatusUnavailable, std::nullopt};
    }
    void unregisterHotKey(std::int64_t) override {}
    void installPressHandler(PressHandler) override {}
};

}  // namespace

HotKeyRegistrar& HotKeyRegistrar::unavailable() {
    static NoHotKeys none;
    return none;
}
