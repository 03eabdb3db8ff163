#include "countwell/tallyloom-core/pricing/ModelPrice.h"

#include "date/date.h"

namespace tallyloom {
namespace {

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

double offPeakFactor(const OffPeak& off_peak, int64_t ts_ms) {
    const int64_t seconds = floorDiv(ts_ms, 1000);
    const int64_t day = floorDiv(seconds, 86400);
    const int64_t secondOfDay = seconds - day * 86400;

    // Days beyond what the civil calendar represents get no discount.
    static const int64_t firstDay = date::sys_days{date::year{-32767} / date::January / 1}.time_since_epoch().count();
    static const int64_t lastDay = date::sys_days{date::year{32767} / date::December / 31}.time_since_epoch().count();
    if (day < firstDay || day > lastDay) return 1;

    const date::weekday weekday{date::sys_days{date::days{day}}};
    if (weekday == date::Saturday || weekday == date::Sunday) return off_peak.multiplier;

    const int64_t hour = secondOfDay / 3600;
    for (const auto& [start, end] : off_peak.peak_hours_utc)
        if (start <= hour && hour < end) return 1;
    return off_peak.multiplier;
}

double lookupFactor(const std::unordered_map<std::string, double>& factors, std::optional<std::string_view> key) {
    if (!key || factors.empty()) return 1;
    const auto it = factors.find(std::string(*key));
    return it == factors.end() ? 1 : it->second;
}

}  // namespace

double ModelPrice::multiplier(int64_t ts_ms, std::optional<std::string_view> speed,
                              std::optional<std::string_view> inference_geo) const {
    const double offPeakPart = off_peak ? offPeakFactor(*off_peak, ts_ms) : 1;
    return offPeakPart * (lookupFactor(speed_multipliers, speed) * lookupFactor(geo_multipliers, inference_geo));
}

}  // namespace tallyloom
