#include "Services/Watch/WatchRuleText.h"

#include "IslandCore/Watch/WatchTemplate.h"
#include "IslandCore/Watch/WatchTextSupport.h"
#include "Services/Shell/AppResources.h"

#include <cmath>
#include <string_view>
#include <type_traits>

namespace {

// Fills each "%@" or "%d" of a localised format in turn; "%%" is one percent sign.
std::string filled(std::string_view format, std::initializer_list<std::string> values) {
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char kind = format[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
            if ((kind == '@' || kind == 'd') && next != values.end()) {
                out += *next++;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// Truncated toward zero; values no integer holds are shown as they read.
std::string wholeNumber(double value) {
    const double truncated = std::trunc(value);
    if (std::isfinite(truncated) && std::abs(truncated) < 9.2e18)
        return std::to_string(static_cast<int64_t>(truncated));
    return WatchTextSupport::format(value);
}

}  // namespace

namespace WatchRuleText {

std::string describe(const WatchRule& rule) {
    using AppResources::localized;
    return std::visit(
        [](const auto& kind) -> std::string {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, WatchRule::TextAppears>) {
                return filled(localized("text shows \"%@\""), {kind.text});
            } else if constexpr (std::is_same_v<K, WatchRule::TextMatches>) {
                if (kind.pattern == WatchTemplate::donePattern) return localized("text says done or complete");
                if (kind.pattern == WatchTemplate::resultPattern) return localized("a build result shows");
                return filled(localized("text matches /%@/"), {kind.pattern});
            } else if constexpr (std::is_same_v<K, WatchRule::TextChanges>) {
                return localized("text changes");
            } else if constexpr (std::is_same_v<K, WatchRule::Number>) {
                const char* sign = kind.comparison == WatchComparison::atLeast  ? "\u2265"
                                   : kind.comparison == WatchComparison::atMost ? "\u2264"
                                                                                : "=";
                return filled(localized("number %@ %@"), {sign, WatchTextSupport::format(kind.target)});
            } else if constexpr (std::is_same_v<K, WatchRule::PixelsChange>) {
                return localized("region changes");
            } else if constexpr (std::is_same_v<K, WatchRule::StopsChanging>) {
                return filled(localized("stops changing for %d s"), {wholeNumber(kind.seconds)});
            } else if constexpr (std::is_same_v<K, WatchRule::ProgressBar>) {
                return filled(localized("bar reaches %d%%"), {wholeNumber(kind.threshold * 100)});
            } else {
                return localized("countdown reaches zero");
            }
        },
        rule.kind);
}

}  // namespace WatchRuleText
