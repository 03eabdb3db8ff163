#include "IslandCore/Watch/WatchTextSupport.h"

#include "IslandCore/Foundation/NumberText.h"
#include "IslandCore/Watch/WatchRegex.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace WatchTextSupport {

namespace {

const char* const kPercentPattern = "%\\s?(\\d+(?:[.,]\\d+)?)|(\\d+(?:[.,]\\d+)?)\\s?%";
const char* const kNumberPattern = "-?\\d{1,3}(?:[,\\s]\\d{3})+(?:\\.\\d+)?|-?\\d+(?:[.,]\\d+)?";
const char* const kThousandsPattern = "^-?\\d{1,3}(,\\d{3})+(\\.\\d+)?$";
const char* const kClockPattern = "(?<![\\d:])(\\d{1,3}):([0-5]\\d)(?::([0-5]\\d))?(?![\\d:])";
const char* const kDurationPattern =
    "(\\d+(?:[.,]\\d+)?)\\s*(hours?|hrs?|saat|h|minutes?|mins?|dakika|dk|m|seconds?|secs?|saniye|sn|s)\\b";

std::string replaced(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

std::string without(std::string text, char removed) {
    std::erase(text, removed);
    return text;
}

bool isLineBreak(UChar32 c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// A number read from a match group as "%.f" input would: the whole text must read.
std::optional<double> decimalOf(const std::string& text) { return NumberText::decimal(text); }

std::string group(icu::RegexMatcher& matcher, int index) {
    UErrorCode status = U_ZERO_ERROR;
    if (matcher.start(index, status) < 0 || U_FAILURE(status)) return {};
    status = U_ZERO_ERROR;
    const icu::UnicodeString text = matcher.group(index, status);
    return U_SUCCESS(status) ? WatchRegex::utf8(text) : std::string();
}

bool participated(icu::RegexMatcher& matcher, int index) {
    UErrorCode status = U_ZERO_ERROR;
    return matcher.start(index, status) >= 0 && U_SUCCESS(status);
}

// The value `read` finds in each match of `pattern` in `text`, in order.
template <typename Read>
std::vector<double> valuesOfMatches(const icu::RegexPattern& pattern, std::string_view text, Read read) {
    const icu::UnicodeString subject = WatchRegex::unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(subject, status));
    std::vector<double> values;
    if (U_FAILURE(status)) return values;
    while (matcher->find(status) && U_SUCCESS(status))
        if (std::optional<double> value = read(*matcher)) values.push_back(*value);
    return values;
}

}  // namespace

std::string normalized(std::string_view text) {
    icu::UnicodeString folded = WatchRegex::unicode(text);
    folded.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString decomposed = nfd->normalize(folded, status);
    if (U_FAILURE(status)) return {};

    icu::UnicodeString out;
    bool pendingBlank = false;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        if (u_charType(c) == U_NON_SPACING_MARK) continue;
        if (u_isUWhiteSpace(c)) {
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) out.append(static_cast<UChar>(u' '));
        pendingBlank = false;
        out.append(c);
    }
    const icu::UnicodeString composed = nfc->normalize(out, status);
    return U_SUCCESS(status) ? WatchRegex::utf8(composed) : WatchRegex::utf8(out);
}

std::string shortened(std::string_view text, int limit) {
    const icu::UnicodeString all = WatchRegex::unicode(text);
    icu::UnicodeString line;
    for (int32_t start = 0; start <= all.length();) {
        int32_t end = start;
        while (end < all.length() && !isLineBreak(all.char32At(end))) end += U16_LENGTH(all.char32At(end));
        if (end > start) {
            line = icu::UnicodeString(all, start, end - start);
            break;
        }
        if (end >= all.length()) break;
        start = end + U16_LENGTH(all.char32At(end));
    }
    if (line.isEmpty()) return {};
    if (limit < 1) limit = 1;

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) return WatchRegex::utf8(line);
    characters->setText(line);
    int32_t count = 0;
    int32_t cut = 0;
    for (int32_t boundary = characters->next(); boundary != icu::BreakIterator::DONE; boundary = characters->next()) {
        ++count;
        if (count == limit - 1) cut = boundary;
        if (count > limit) return WatchRegex::utf8(icu::UnicodeString(line, 0, cut)) + "\u2026";
    }
    return WatchRegex::utf8(line);
}

std::vector<double> percentages(std::string_view text) {
    static const icu::RegexPattern& pattern = WatchRegex::fixed(kPercentPattern);
    return valuesOfMatches(pattern, text, [](icu::RegexMatcher& match) {
        const std::string digits = participated(match, 1) ? group(match, 1) : group(match, 2);
        return decimalOf(replaced(digits, ',', '.'));
    });
}

std::vector<double> numbers(std::string_view text) {
    static const icu::RegexPattern& pattern = WatchRegex::fixed(kNumberPattern);
    static const icu::RegexPattern& thousands = WatchRegex::fixed(kThousandsPattern);
    return valuesOfMatches(pattern, text, [](icu::RegexMatcher& match) {
        const std::string compact = without(group(match, 0), ' ');
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString compactText = WatchRegex::unicode(compact);
        std::unique_ptr<icu::RegexMatcher> check(thousands.matcher(compactText, status));
        const bool grouped = U_SUCCESS(status) && check->matches(status) && U_SUCCESS(status);
        return decimalOf(grouped ? without(compact, ',') : replaced(compact, ',', '.'));
    });
}

std::string format(double value) {
    constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63
    if (std::isfinite(value) && value == std::round(value) && value >= -kInt64Limit && value < kInt64Limit)
        return std::to_string(static_cast<int64_t>(value));
    return NumberText::fixed(value, 1);
}

std::optional<double> remaining(std::string_view text) {
    static const icu::RegexPattern& clock = WatchRegex::fixed(kClockPattern);
    static const icu::RegexPattern& duration = WatchRegex::fixed(kDurationPattern, UREGEX_CASE_INSENSITIVE);
    const icu::UnicodeString subject = WatchRegex::unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> clockMatcher(clock.matcher(subject, status));
    if (U_SUCCESS(status) && clockMatcher->find(status) && U_SUCCESS(status)) {
        const double a = decimalOf(group(*clockMatcher, 1)).value_or(0);
        const double b = decimalOf(group(*clockMatcher, 2)).value_or(0);
        if (participated(*clockMatcher, 3)) return a * 3600 + b * 60 + decimalOf(group(*clockMatcher, 3)).value_or(0);
        return a * 60 + b;
    }

    status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(duration.matcher(subject, status));
    if (U_FAILURE(status)) return std::nullopt;
    std::optional<double> total;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const auto amount = decimalOf(replaced(group(*matcher, 1), ',', '.'));
        if (!amount) continue;
        icu::UnicodeString unitText = WatchRegex::unicode(group(*matcher, 2));
        const std::string unit = WatchRegex::utf8(unitText.toLower(icu::Locale::getRoot()));
        double factor = 1;
        if (unit.starts_with('h') || unit == "saat")
            factor = 3600;
        else if (unit.starts_with('m') || unit.starts_with('d'))
            factor = 60;
        total = total.value_or(0) + *amount * factor;
    }
    return total;
}

std::string formatDuration(double seconds) {
    // Beyond about thirty thousand years the reading is nonsense anyway.
    constexpr double kLongest = 1e12;
    double clamped = std::isnan(seconds) || seconds <= 0 ? 0 : std::min(seconds, kLongest);
    const auto s = static_cast<int64_t>(std::round(clamped));
    char buffer[64];
    if (s < 60) {
        std::snprintf(buffer, sizeof buffer, "%lld s", static_cast<long long>(s));
    } else if (s < 3600) {
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
    } else {
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    }
    return buffer;
}

}  // namespace WatchTextSupport
