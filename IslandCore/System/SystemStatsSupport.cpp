#include "IslandCore/System/SystemStatsSupport.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <memory>

namespace {

std::string_view nextLine(std::string_view& text) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// The whitespace-separated fields of a line.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        if (at > start) out.push_back(line.substr(start, at - start));
    }
    return out;
}

std::optional<uint64_t> number(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

namespace SystemStatsSupport {

std::optional<CPUTicks> parseProcStat(std::string_view text) {
    while (!text.empty()) {
        const auto parts = fields(nextLine(text));
        if (parts.empty() || parts[0] != "cpu") continue;
        // user nice system idle iowait irq softirq steal guest guest_nice;
        // guest time is already counted in user.
        std::vector<uint64_t> values;
        for (size_t i = 1; i < parts.size() && i <= 8; ++i) {
            const auto value = number(parts[i]);
            if (!value) return std::nullopt;
            values.push_back(*value);
        }
        if (values.size() < 4) return std::nullopt;
        values.resize(8, 0);
        CPUTicks ticks;
        ticks.user = values[0];
        ticks.nice = values[1];
        ticks.system = values[2] + values[5] + values[6] + values[7];
        ticks.idle = values[3] + values[4];
        return ticks;
    }
    return std::nullopt;
}

std::optional<double> cpuUsage(const CPUTicks& a, const CPUTicks& b) {
    if (b.user < a.user || b.system < a.system || b.idle < a.idle || b.nice < a.nice) return std::nullopt;
    const double busy = static_cast<double>((b.user - a.user) + (b.system - a.system) + (b.nice - a.nice));
    const double idle = static_cast<double>(b.idle - a.idle);
    const double total = busy + idle;
    if (!(total > 0)) return std::nullopt;
    const double share = busy / total;
    if (!(share > 0)) return 0.0;
    return share > 1 ? 1.0 : share;
}

std::optional<MemoryCounters> parseMemInfo(std::string_view text) {
    std::optional<uint64_t> total;
    std::optional<uint64_t> available;
    while (!text.empty()) {
        const auto parts = fields(nextLine(text));
        if (parts.size() < 2) continue;
        std::optional<uint64_t>* target = parts[0] == "MemTotal:"       ? &total
                                          : parts[0] == "MemAvailable:" ? &available
                                                                        : nullptr;
        if (!target) continue;
        const auto value = number(parts[1]);
        if (!value) return std::nullopt;
        const uint64_t unit = parts.size() >= 3 && parts[2] == "kB" ? 1024 : 1;
        *target = *value * unit;
    }
    if (!total || !available) return std::nullopt;
    return MemoryCounters{*total, *available};
}

uint64_t memoryUsed(const MemoryCounters& counters) {
    return counters.available > counters.total ? 0 : counters.total - counters.available;
}

std::optional<NetworkCounters> parseNetDev(std::string_view text) {
    NetworkCounters sum;
    bool table = false;
    while (!text.empty()) {
        const std::string_view line = nextLine(text);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto name = fields(line.substr(0, colon));
        if (name.size() != 1) continue;
        // Receive: bytes packets errs drop fifo frame compressed multicast; then transmit bytes …
        const auto parts = fields(line.substr(colon + 1));
        if (parts.size() < 9) continue;
        const auto received = number(parts[0]);
        const auto sent = number(parts[8]);
        if (!received || !sent) continue;
        table = true;
        if (name[0] == "lo") continue;
        sum.received += *received;
        sum.sent += *sent;
    }
    if (!table) return std::nullopt;
    return sum;
}

std::optional<double> rate(uint64_t earlier, uint64_t later, double seconds) {
    if (later < earlier || !(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    return static_cast<double>(later - earlier) / seconds;
}

std::optional<double> processorTemperature(const std::vector<TemperatureSensor>& sensors) {
    for (const auto& [chip, label] : {std::pair<std::string_view, std::string_view>{"coretemp", "Package id 0"},
                                      std::pair<std::string_view, std::string_view>{"k10temp", "Tctl"}})
        for (const TemperatureSensor& sensor : sensors)
            if (sensor.chip == chip && sensor.label == label && std::isfinite(sensor.celsius)) return sensor.celsius;
    return std::nullopt;
}

std::string formatBytes(int64_t bytes, std::string_view locale) {
    const double magnitude = std::fabs(static_cast<double>(bytes));
    // Nothing reads "0 KB", as Linux tools write it.
    if (bytes != 0 && magnitude < 1024) return std::to_string(bytes) + (magnitude == 1 ? " byte" : " bytes");
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (std::fabs(value) >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    // Rounding may carry into the next unit: 1023.96 KB reads "1 MB".
    const double scale = std::pow(10.0, decimals);
    if (std::round(std::fabs(value) * scale) / scale >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    const int digits = unit == 0 ? 0 : unit == 1 ? 1 : 2;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(where, status));
    std::string number;
    if (U_SUCCESS(status) && format) {
        format->setMinimumFractionDigits(0);
        format->setMaximumFractionDigits(digits);
        format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
        icu::UnicodeString text;
        format->format(value, text);
        text.toUTF8String(number);
    } else {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
        number.assign(buffer, result.ptr);
    }
    return number + " " + kUnits[unit];
}

}  // namespace SystemStatsSupport
