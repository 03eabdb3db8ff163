#include "IslandCore/API/APISettingsSupport.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace APISettingsSupport {

std::string address(uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/v1"; }

std::string tryCommand(std::string_view discoveryFile) {
    std::string quoted = "'";
    for (char c : discoveryFile) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    return R"(curl -s "http://127.0.0.1:$(sed -n 's/.*"port": *\([0-9]*\).*/\1/p' )" + quoted + R"()/v1")";
}

std::string relative(Date then, Date now) {
    const double seconds = then.secondsSince(now);  // negative: in the past
    const double magnitude = std::fabs(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double amount = seconds;
    const struct {
        double limit;
        double size;
        URelativeDateTimeUnit unit;
    } steps[] = {{60, 1, UDAT_REL_UNIT_SECOND},
                 {3600, 60, UDAT_REL_UNIT_MINUTE},
                 {86400, 3600, UDAT_REL_UNIT_HOUR},
                 {7 * 86400, 86400, UDAT_REL_UNIT_DAY},
                 {30 * 86400, 7 * 86400, UDAT_REL_UNIT_WEEK},
                 {365 * 86400, 30 * 86400, UDAT_REL_UNIT_MONTH},
                 {INFINITY, 365 * 86400, UDAT_REL_UNIT_YEAR}};
    for (const auto& step : steps) {
        if (magnitude < step.limit) {
            unit = step.unit;
            amount = std::trunc(seconds / step.size);
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale::getEnglish(), status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text;
    formatter.format(amount == 0 ? 0.0 : amount, unit, text, status);
    if (U_FAILURE(status)) return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace APISettingsSupport
