#include "Services/Shell/HotKeyCenter.h"

#include "Platform/Log.h"

#include <utility>

HotKeyCenter::HotKeyCenter(HotKeyRegistrar& registrar) : registrar_(registrar) {
    registrar_.installPressHandler([this](HotKeyID id) { return handlePress(id); });
}

HotKeyCenter::~HotKeyCenter() { registrar_.installPressHandler(nullptr); }

std::uint32_t HotKeyCenter::carbonModifiers(KeyCombo::Modifiers modifiers) {
    using M = KeyCombo::Modifiers;
    std::uint32_t mask = 0;
    if (modifiers.contains(M::control)) mask |= HotKeyRegistrar::kControlMask;
    if (modifiers.contains(M::option)) mask |= HotKeyRegistrar::kOptionMask;
    if (modifiers.contains(M::shift)) mask |= HotKeyRegistrar::kShiftMask;
    if (modifiers.contains(M::command)) mask |= HotKeyRegistrar::kCommandMask;
    return mask;
}

bool HotKeyCenter::registerAction(Action action, std::optional<KeyCombo> combo) {
    if (auto it = refs_.find(action); it != refs_.end()) {
        const std::int64_t ref = it->second;
        refs_.erase(it);
        registrar_.unregisterHotKey(ref);
    }
    failed_.erase(action);
    asked_[action] = combo;
    if (suspensions_ > 0) return true;  // made on resume()
    if (!combo) return true;
    if (!combo->isValidGlobal()) return false;

    const auto result = registrar_.registerHotKey(combo->keyCode, carbonModifiers(combo->modifiers),
                                                  HotKeyID{kSignature, static_cast<std::uint32_t>(action)});
    if (result.status == HotKeyRegistrar::kStatusOK && result.ref) {
        refs_.emplace(action, *result.ref);
        return true;
    }
    Log::app().error("Hotkey %{public}s unavailable (%d)", combo->displayString(), result.status);
    failed_.insert(action);
    return false;
}

Cancellable HotKeyCenter::holdKey(std::uint32_t keyCode, std::function<void()> onPress) {
    const std::uint32_t id = nextHeldID_++;
    HeldKey& held = held_[id];
    held.keyCode = keyCode;
    held.onPress = std::move(onPress);
    if (suspensions_ == 0) registerHeld(id, held);
    return Cancellable([this, id, alive = alive_.guard()] {
        if (alive) releaseHeld(id);
    });
}

void HotKeyCenter::registerHeld(std::uint32_t id, HeldKey& held) {
    const auto result = registrar_.registerHotKey(held.keyCode, 0, HotKeyID{kSignature, id});
    if (result.status == HotKeyRegistrar::kStatusOK && result.ref) {
        held.ref = result.ref;
        return;
    }
    Log::app().error("Key %u cannot be held (%d)", held.keyCode, result.status);
}

void HotKeyCenter::releaseHeld(std::uint32_t id) {
    const auto it = held_.find(id);
    if (it == held_.end()) return;
    if (it->second.ref) registrar_.unregisterHotKey(*it->second.ref);
    held_.erase(it);
}

void HotKeyCenter::suspend() {
    if (suspensions_++ > 0) return;
    for (const auto& [action, ref] : refs_) registrar_.unregisterHotKey(ref);
    refs_.clear();
    for (auto& [id, held] : held_)
        if (const auto ref = std::exchange(held.ref, std::nullopt)) registrar_.unregisterHotKey(*ref);
}

void HotKeyCenter::resume() {
    if (suspensions_ == 0 || --suspensions_ > 0) return;
    const auto asked = asked_;
    for (const auto& [action, combo] : asked) registerAction(action, combo);
    for (auto& [id, held] : held_) registerHeld(id, held);
}

std::int32_t HotKeyCenter::handlePress(HotKeyID id) {
    if (id.signature != kSignature) return HotKeyRegistrar::kStatusEventNotHandled;
    if (id.id >= kFirstHeldID) {
        const auto it = held_.find(id.id);
        if (it == held_.end()) return HotKeyRegistrar::kStatusEventNotHandled;
        // The handler may release the key.
        if (const auto onPress = it->second.onPress) onPress();
        return HotKeyRegistrar::kStatusOK;
    }
    if (id.id < 1 || id.id > 3) return HotKeyRegistrar::kStatusEventNotHandled;
    if (auto it = handlers.find(static_cast<Action>(id.id)); it != handlers.end() && it->second) it->second();
    return HotKeyRegistrar::kStatusOK;
}
