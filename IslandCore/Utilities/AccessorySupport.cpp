#include "IslandCore/Utilities/AccessorySupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

std::optional<int64_t> AccessoryBattery::lowest() const {
    std::optional<int64_t> low;
    for (const auto& level : {main, left, right})
        if (level && (!low || *level < *low)) low = level;
    return low;
}

std::string AccessoryBattery::summary() const {
    std::vector<std::string> pieces;
    if (left && right && *left != *right) {
        pieces.push_back("L " + std::to_string(*left) + " R " + std::to_string(*right));
    } else {
        std::optional<int64_t> n = left && right ? right : main ? main : left ? left : right;
        if (n) pieces.push_back(std::to_string(*n) + "%");
    }
    if (caseLevel) pieces.push_back("Case " + std::to_string(*caseLevel));
    std::string out;
    for (const auto& piece : pieces) out += (out.empty() ? "" : " \u00B7 ") + piece;
    return out;
}

std::vector<AccessoryEvent> AccessoryAlertTracker::update(const std::vector<Accessory>& accessories,
                                                          int64_t lowThreshold) {
    std::vector<AccessoryEvent> events;
    std::set<std::string> current;
    for (const auto& accessory : accessories) {
        if (!accessory.connected) continue;
        const std::string key = accessory.key();
        current.insert(key);
        bool justConnected = false;
        if (connected && !connected->count(key)) {
            justConnected = true;
            lowAlerted.erase(key);
            events.push_back({AccessoryEvent::Kind::connected, accessory});
        }
        const auto level = accessory.battery.lowest();
        if (!level) continue;
        if (*level > lowThreshold) {
            if (*level >= lowThreshold + 5) lowAlerted.erase(key);
        } else if (!lowAlerted.count(key)) {
            lowAlerted.insert(key);
            if (!justConnected) events.push_back({AccessoryEvent::Kind::low, accessory});
        }
    }
    for (auto it = lowAlerted.begin(); it != lowAlerted.end();)
        it = current.count(*it) ? std::next(it) : lowAlerted.erase(it);
    connected = std::move(current);
    return events;
}

namespace AccessorySupport {

AccessoryKind kind(std::optional<std::string_view> minorType, std::string_view name) {
    const std::string minor = lower(minorType.value_or(""));
    const std::string n = lower(name);
    if (contains(minor, "headphone") || contains(minor, "headset") || contains(n, "airpods") || contains(n, "beats"))
        return AccessoryKind::headphones;
    if (contains(minor, "speaker") || contains(minor, "loudspeaker")) return AccessoryKind::speaker;
    if (contains(minor, "keyboard")) return AccessoryKind::keyboard;
    if (contains(minor, "trackpad") || contains(n, "trackpad")) return AccessoryKind::trackpad;
    if (contains(minor, "mouse")) return AccessoryKind::mouse;
    if (contains(minor, "gamepad") || contains(minor, "joystick") || contains(n, "controller"))
        return AccessoryKind::gamepad;
    return AccessoryKind::other;
}

std::optional<std::string> minorType(int64_t deviceType) {
    switch (deviceType) {
    case 5: return "Mouse";
    case 6: return "Keyboard";
    case 12: return "Gamepad";
    case 14: return "Trackpad";
    case 17: return "Headset";
    case 18: return "Speaker";
    case 19: return "Headphones";
    default: return std::nullopt;
    }
}

namespace {

// "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF" → "AA:BB:CC:DD:EE:FF".
std::optional<std::string> addressFromNativePath(const std::string& path) {
    const auto at = path.rfind("dev_");
    if (at == std::string::npos) return std::nullopt;
    std::string address = path.substr(at + 4);
    if (const auto slash = address.find('/'); slash != std::string::npos) address.resize(slash);
    if (address.empty()) return std::nullopt;
    std::replace(address.begin(), address.end(), '_', ':');
    return address;
}

}  // namespace

std::vector<Accessory> accessories(const std::vector<PowerDevice>& devices) {
    std::vector<Accessory> out;
    for (const auto& device : devices) {
        if (device.powerSupply) continue;
        Accessory accessory;
        accessory.name = device.model;
        accessory.address = addressFromNativePath(device.nativePath);
        if (!accessory.address && !device.serial.empty()) accessory.address = device.serial;
        const auto minor = minorType(device.type);
        accessory.kind = kind(minor ? std::optional<std::string_view>(*minor) : std::nullopt, accessory.name);
        accessory.connected = true;
        if (std::isfinite(device.percentage) && device.percentage >= 0 && device.percentage <= 100)
            accessory.battery.main = static_cast<int64_t>(std::round(device.percentage));
        out.push_back(std::move(accessory));
    }
    return out;
}

std::string symbol(const Accessory& accessory) {
    switch (accessory.kind) {
    case AccessoryKind::headphones: {
        const std::string name = lower(accessory.name);
        if (contains(name, "airpods pro")) return "airpodspro";
        if (contains(name, "airpods max")) return "airpodsmax";
        if (contains(name, "airpods")) return "airpods";
        return "headphones";
    }
    case AccessoryKind::speaker: return "hifispeaker.fill";
    case AccessoryKind::keyboard: return "keyboard.fill";
    case AccessoryKind::mouse: return "computermouse.fill";
    case AccessoryKind::trackpad: return "rectangle.and.hand.point.up.left.fill";
    case AccessoryKind::gamepad: return "gamecontroller.fill";
    case AccessoryKind::other: break;
    }
    return "dot.radiowaves.left.and.right";
}

}  // namespace AccessorySupport
