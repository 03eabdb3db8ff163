#include "countwell/tallyloom-core/core/TimeSupport.h"

#include <chrono>

namespace tallyloom::TimeSupport {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` digits at `pos`; false when any is not a digit.
bool readDigits(std::string_view text, size_t pos, size_t count, int64_t& out) {
    if (pos + count > text.size()) return false;
    int64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (!isDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysInMonth(int64_t year, int64_t month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year)) return 29;
    return kDays[month - 1];
}

}  // namespace

int64_t days_from_civil(int64_t year, unsigned month, unsigned day) {
    // Howard Hinnant's algorithm.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t mp = (int64_t(month) + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + int64_t(day) - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::optional<int64_t> parse_timestamp_ms(std::string_view text) {
    if (text.size() < 19) return std::nullopt;
    int64_t year, month, day, hour, minute, second;
    if (!readDigits(text, 0, 4, year) || text[4] != '-' || !readDigits(text, 5, 2, month) || text[7] != '-' ||
        !readDigits(text, 8, 2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;
    if (!readDigits(text, 11, 2, hour) || text[13] != ':' || !readDigits(text, 14, 2, minute) || text[16] != ':' ||
        !readDigits(text, 17, 2, second))
        return std::nullopt;
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;

    size_t pos = 19;
    int64_t nanos = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        size_t digits = 0;
        while (pos < text.size() && isDigit(text[pos])) {
            if (digits < 9) nanos = nanos * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        for (size_t i = digits; i < 9; ++i) nanos *= 10;
    }

    if (pos >= text.size()) return std::nullopt;
    int64_t offsetSeconds = 0;
    if (text[pos] == 'Z' || text[pos] == 'z') {
        ++pos;
    } else {
        int sign;
        if (text[pos] == '+') {
            sign = 1;
            ++pos;
        } else if (text[pos] == '-') {
            sign = -1;
            ++pos;
        } else if (text.substr(pos, 3) == "\xE2\x88\x92") {
            sign = -1;
            pos += 3;
        } else {
            return std::nullopt;
        }
        int64_t offHours, offMinutes;
        if (!readDigits(text, pos, 2, offHours) || pos + 2 >= text.size() || text[pos + 2] != ':' ||
            !readDigits(text, pos + 3, 2, offMinutes))
            return std::nullopt;
        if (offHours > 23 || offMinutes > 59) return std::nullopt;
        pos += 5;
        offsetSeconds = sign * (offHours * 3600 + offMinutes * 60);
    }
    if (pos != text.size()) return std::nullopt;

    const int64_t days = days_from_civil(year, unsigned(month), unsigned(day));
    const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return seconds * 1000 + nanos / 1000000;
}

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace tallyloom::TimeSupport
