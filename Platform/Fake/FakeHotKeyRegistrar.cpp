#include "Platform/Fake/FakeHotKeyRegistrar.h"

HotKeyRegistrar::Result FakeHotKeyRegistrar::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                            HotKeyID id) {
    ++registerCalls_;
    if (refuseAll_ != kStatusOK) return {refuseAll_, std::nullopt};
    if (auto it = taken_.find({keyCode, modifiers}); it != taken_.end()) return {it->second, std::nullopt};
    for (const auto& [ref, registration] : registrations_)
        if (registration.keyCode == keyCode && registration.modifiers == modifiers) return {-9878, std::nullopt};
    const std::int64_t ref = nextRef_++;
    registrations_.emplace(ref, Registration{keyCode, modifiers, id});
    return {kStatusOK, ref};
}

void FakeHotKeyRegistrar::unregisterHotKey(std::int64_t ref) {
    ++unregisterCalls_;
    registrations_.erase(ref);
}

void FakeHotKeyRegistrar::markTaken(std::uint32_t keyCode, std::uint32_t modifiers, std::int32_t status) {
    taken_[{keyCode, modifiers}] = status;
}

std::int32_t FakeHotKeyRegistrar::press(HotKeyID id) {
    if (!handler_) return kStatusEventNotHandled;
    return handler_(id);
}
