#include "Services/Shell/HotKeyCenter.h"

#include "Platform/Log.h"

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

void HotKeyCenter::suspend() {
    if (suspensions_++ > 0) return;
    for (const auto& [action, ref] : refs_) registrar_.unregisterHotKey(ref);
    refs_.clear();
}

void HotKeyCenter::resume() {
    if (suspensions_ == 0 || --suspensions_ > 0) return;
    const auto asked = asked_;
    for (const auto& [action, combo] : asked) registerAction(action, combo);
}

std::int32_t HotKeyCenter::handlePress(HotKeyID id) {
    if (id.signature != kSignature || id.id < 1 || id.id > 3) return HotKeyRegistrar::kStatusEventNotHandled;
    if (auto it = handlers.find(static_cast<Action>(id.id)); it != handlers.end() && it->second) it->second();
    return HotKeyRegistrar::kStatusOK;
}
