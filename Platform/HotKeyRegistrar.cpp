#include "Platform/HotKeyRegistrar.h"

#include <atomic>

namespace {

class NoHotKeys final : public HotKeyRegistrar {
public:
    Result registerHotKey(std::uint32_t, std::uint32_t, HotKeyID) override { return {kStatusUnavailable, std::nullopt}; }
    void unregisterHotKey(std::int64_t) override {}
    void installPressHandler(PressHandler) override {}
};

std::atomic<HotKeyRegistrar*> gShared{nullptr};

}  // namespace

HotKeyRegistrar& HotKeyRegistrar::shared() {
    static NoHotKeys none;
    HotKeyRegistrar* registrar = gShared.load();
    return registrar ? *registrar : none;
}

HotKeyRegistrar* HotKeyRegistrar::setShared(HotKeyRegistrar* registrar) { return gShared.exchange(registrar); }
