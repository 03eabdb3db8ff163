#include "countwell/tallyloom-core/core/LimitWindow.h"

#include <charconv>

namespace tallyloom::LimitWindow {

std::optional<int64_t> minutes_suffix_value(std::string_view id) {
    if (id.empty() || id.back() != 'm') return std::nullopt;
    std::string_view number = id.substr(0, id.size() - 1);
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    if (number.empty()) return std::nullopt;
    for (char c : number)
        if (c < '0' || c > '9') return std::nullopt;
    // Parse the magnitude as unsigned so that "-9223372036854775808m" still fits.
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    if (negative) {
        if (magnitude > uint64_t(INT64_MAX) + 1) return std::nullopt;
        return magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(magnitude);
    }
    if (magnitude > uint64_t(INT64_MAX)) return std::nullopt;
    return int64_t(magnitude);
}

std::optional<int64_t> window_minutes(std::string_view id) {
    if (id.empty()) return std::nullopt;
    if (id == "five_hour") return 300;
    if (id == "one_day") return 1440;
    if (id == "seven_day" || id == "seven_day_opus" || id == "seven_day_sonnet") return 10080;
    if (id == "thirty_day") return 43200;
    auto value = minutes_suffix_value(id);
    if (!value || *value < 1 || *value > kMaxWindowMinutes) return std::nullopt;
    return value;
}

std::optional<std::string> window_id(int64_t minutes) {
    switch (minutes) {
    case 300: return "five_hour";
    case 1440: return "one_day";
    case 10080: return "seven_day";
    case 43200: return "thirty_day";
    default: break;
    }
    if (minutes < 1 || minutes > kMaxWindowMinutes) return std::nullopt;
    return std::to_string(minutes) + "m";
}

}  // namespace tallyloom::LimitWindow
