#include "IslandCore/Utilities/PowerSupplySupport.h"

#include <charconv>
#include <cmath>

namespace PowerSupplySupport {

namespace {

std::optional<double> number(const SysfsSupply& supply, const std::string& key) {
    auto it = supply.attributes.find(key);
    if (it == supply.attributes.end()) return std::nullopt;
    const std::string& text = it->second;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<double>(value);
}

std::string attribute(const SysfsSupply& supply, const std::string& key) {
    auto it = supply.attributes.find(key);
    return it == supply.attributes.end() ? std::string() : it->second;
}

std::optional<int64_t> sysfsPercent(const SysfsSupply& supply) {
    for (const char* prefix : {"energy", "charge"}) {
        auto now = number(supply, std::string(prefix) + "_now");
        auto full = number(supply, std::string(prefix) + "_full");
        if (now && full)
            if (auto p = percent(*now, *full)) return p;
    }
    if (auto capacity = number(supply, "capacity")) return static_cast<int64_t>(*capacity);
    return std::nullopt;
}

}  // namespace

std::optional<int64_t> percent(double current, double full) {
    if (!std::isfinite(current) || !std::isfinite(full) || full <= 0) return std::nullopt;
    const double value = std::round(current / full * 100.0);
    if (!std::isfinite(value) || std::fabs(value) > 1e15) return std::nullopt;
    return static_cast<int64_t>(value);
}

std::optional<BatteryReading> internalBattery(const std::vector<PowerDevice>& devices, bool onBattery) {
    for (const auto& device : devices) {
        if (device.type != kBatteryType || !device.powerSupply) continue;
        auto p = percent(device.energy, device.energyFull);
        // Some batteries report no energy figures, only the daemon's
        // percentage; a percentage of 0 there is a battery it cannot read.
        if (!p && device.percentage > 0) p = percent(device.percentage, 100);
        if (!p) continue;
        return BatteryReading{*p, device.state == kChargingState, !onBattery};
    }
    return std::nullopt;
}

std::optional<BatteryReading> internalBattery(const std::vector<SysfsSupply>& supplies) {
    bool onAC = false;
    for (const auto& supply : supplies) {
        const std::string type = attribute(supply, "type");
        if ((type == "Mains" || type.rfind("USB", 0) == 0) && attribute(supply, "online") == "1") onAC = true;
    }
    for (const auto& supply : supplies) {
        if (attribute(supply, "type") != "Battery" || attribute(supply, "scope") == "Device") continue;
        auto p = sysfsPercent(supply);
        if (!p) continue;
        return BatteryReading{*p, attribute(supply, "status") == "Charging", onAC};
    }
    return std::nullopt;
}

}  // namespace PowerSupplySupport
