#pragma once

// A scriptable hot-key service: combinations can be marked as taken, current
// registrations are listed, and tests deliver presses by hand.

#include "Platform/HotKeyRegistrar.h"

#include <map>
#include <utility>
#include <vector>

class FakeHotKeyRegistrar final : public HotKeyRegistrar {
public:
    struct Registration {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        HotKeyID id;
    };

    Result registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    void unregisterHotKey(std::int64_t ref) override;
    void installPressHandler(PressHandler handler) override { handler_ = std::move(handler); }

    // A combination that another program holds: registering it answers `status`.
    void markTaken(std::uint32_t keyCode, std::uint32_t modifiers, std::int32_t status = -9878);
    // Every registration refused from now on answers `status` (kStatusOK to stop).
    void refuseAll(std::int32_t status) { refuseAll_ = status; }

    const std::map<std::int64_t, Registration>& registrations() const { return registrations_; }
    int registerCalls() const { return registerCalls_; }
    int unregisterCalls() const { return unregisterCalls_; }

    // Delivers a press of the given identifier as the system would; answers the handler's status.
    std::int32_t press(HotKeyID id);

private:
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t> taken_;
    std::map<std::int64_t, Registration> registrations_;
    PressHandler handler_;
    std::int64_t nextRef_ = 1;
    std::int32_t refuseAll_ = kStatusOK;
    int registerCalls_ = 0;
    int unregisterCalls_ = 0;
};
