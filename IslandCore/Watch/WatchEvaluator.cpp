#include "IslandCore/Watch/WatchEvaluator.h"

#include "IslandCore/Watch/PixelSignature.h"
#include "IslandCore/Watch/WatchRegex.h"
#include "IslandCore/Watch/WatchTextSupport.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

constexpr double kEqualTolerance = 0.0001;
constexpr double kSignatureChange = 0.01;
constexpr double kPartialBar = 0.98;
constexpr double kFullBar = 0.999;
constexpr double kCountdownOver = 0.5;

std::string percentText(double fraction) {
    const double percent = std::round(std::clamp(fraction, 0.0, 1.0) * 100);  // halves away from zero
    return std::to_string(static_cast<int>(percent)) + "%";
}

}  // namespace

void WatchEvaluator::reset() { *this = WatchEvaluator(std::move(rule)); }

WatchEvaluation WatchEvaluator::evaluate(const WatchObservation& observation) {
    WatchEvaluation result;
    const std::string raw = observation.text.value_or("");
    const std::string normalizedText = WatchTextSupport::normalized(raw);
    const std::string shortText = WatchTextSupport::shortened(raw, kStatusLimit);

    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, WatchRule::TextAppears>) {
                const std::string needle = WatchTextSupport::normalized(kind.text);
                result.satisfied = !needle.empty() && normalizedText.find(needle) != std::string::npos;
                result.status = shortText;
            } else if constexpr (std::is_same_v<K, WatchRule::TextMatches>) {
                result.satisfied = WatchRegex::userPatternMatches(kind.pattern, raw);
                result.status = shortText;
            } else if constexpr (std::is_same_v<K, WatchRule::TextChanges>) {
                if (!baselineText_)
                    baselineText_ = normalizedText;
                else
                    result.satisfied = normalizedText != *baselineText_;
                result.status = shortText;
            } else if constexpr (std::is_same_v<K, WatchRule::Number>) {
                std::vector<double> values = WatchTextSupport::percentages(raw);
                if (values.empty()) values = WatchTextSupport::numbers(raw);
                if (values.empty()) {
                    result.status = kUnread;
                    return;
                }
                const double value = values.front();
                switch (kind.comparison) {
                case WatchComparison::atLeast: result.satisfied = value >= kind.target; break;
                case WatchComparison::atMost: result.satisfied = value <= kind.target; break;
                case WatchComparison::equal: result.satisfied = std::abs(value - kind.target) < kEqualTolerance; break;
                }
                result.status = WatchTextSupport::format(value);
                if (kind.comparison == WatchComparison::atLeast && kind.target > 0) {
                    const double ratio = value / kind.target;
                    result.progress = ratio <= 0 ? 0.0 : std::min(ratio, 1.0);
                }
            } else if constexpr (std::is_same_v<K, WatchRule::PixelsChange>) {
                if (!observation.signature) return;
                if (!baselineSignature_) baselineSignature_ = observation.signature;
                const double d = PixelSignature::difference(*baselineSignature_, *observation.signature);
                result.satisfied = d >= kind.threshold;
                result.status = result.satisfied ? kChanged : kWatching;
            } else if constexpr (std::is_same_v<K, WatchRule::StopsChanging>) {
                if (!observation.signature) return;
                if (lastSignature_ &&
                    PixelSignature::difference(*lastSignature_, *observation.signature) > kSignatureChange)
                    lastChange_ = observation.time;
                else if (!lastChange_)
                    lastChange_ = observation.time;
                lastSignature_ = observation.signature;
                const double idle = observation.time.secondsSince(*lastChange_);
                if (kind.seconds > 0) result.progress = std::min(idle / kind.seconds, 1.0);
                result.satisfied = idle >= kind.seconds;
                result.status = result.satisfied ? kIdle : kChanging;
            } else if constexpr (std::is_same_v<K, WatchRule::ProgressBar>) {
                if (!observation.progress) return;
                const double p = *observation.progress;
                if (p < kPartialBar) sawPartialBar_ = true;
                if (p >= kFullBar && !sawPartialBar_) {
                    result.status = kUnread;
                    return;
                }
                result.status = percentText(p);
                result.progress = p;
                result.satisfied = kind.threshold <= p;
            } else if constexpr (std::is_same_v<K, WatchRule::CountdownEnds>) {
                const auto r = WatchTextSupport::remaining(raw);
                if (!r) {
                    result.status = kUnread;
                    return;
                }
                longestRemaining_ = std::max(*r, longestRemaining_.value_or(0));
                result.status = WatchTextSupport::formatDuration(*r);
                result.satisfied = *r < kCountdownOver;
                if (*longestRemaining_ > 0) result.progress = 1 - *r / *longestRemaining_;
            }
        },
        rule.kind);

    result.fired = result.satisfied && !wasSatisfied_;
    wasSatisfied_ = result.satisfied;
    return result;
}
