#pragma once

// Reading countwell's output lines, and the labels and number formats that
// show usage and limits: the headline limit, the percentage shown for a
// limit, its colour level and detail line, alert texts, live-reading status
// lines. Pure functions; texts that are localised come in through the
// caller's lookup, dates through the caller's formatters.

#include "IslandCore/AIUsage/UsageMessage.h"
#include "IslandCore/AIUsage/UsageSnapshot.h"
#include "IslandCore/Foundation/Date.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace AIUsageSupport {

// The only line format version read.
inline constexpr int64_t schemaVersion = 1;

// One output line of countwell (without its line feed) as a message; none
// for a line that is not JSON, has another schema version or type, or has a
// required key missing, null or of the wrong type anywhere.
std::optional<UsageMessage> parse(std::string_view line);

// The limit that matters most now: the fresh limit with the shortest window
// (a missing window length counts as the longest), the first in the list
// among equals; only when no limit with a percentage is fresh, the stale one
// with the shortest window. Limits without a percentage never count.
std::optional<UsageSnapshot::Limit> headline(const std::vector<UsageSnapshot::Limit>& limits);

// "anthropic" → "Claude", "openai" → "OpenAI", "google" → "Google", else capitalised.
std::string providerLabel(std::string_view provider);
// "five_hour" → "5 h", "seven_day"/"weekly" → "Week", "thirty_day"/"monthly" →
// "30 d", "daily"/"one_day" → "Day", else "_" read as spaces.
std::string windowLabel(std::string_view window);
// "claude_code" → "Claude Code", "chatgpt_desktop" → "ChatGPT", …; else "_"
// read as spaces, capitalised.
std::string toolLabel(std::string_view tool);
// "exact" → "Exact", "estimated" → "Estimated", "captured" → "Captured", else capitalised.
std::string accuracyLabel(std::string_view accuracy);

// 999 → "999", 1,500 → "1.5K", 2,500,000 → "2.5M", 10^9 → "1.0B" (always a
// full stop, whatever the locale).
std::string compactTokens(int64_t tokens);
// "$100" from 100 up, "$99.50" below (negative amounts too: "$-3.50").
std::string cost(double dollars);
// An epoch value as countwell writes it: up to 99,999,999,999 seconds,
// above that milliseconds.
Date date(int64_t epoch);

// A value rounded to a whole number, halves away from zero; huge and
// non-finite values are clamped first (±10^15, not a number as 0).
int64_t rounded(double value);

// The percentage shown for a limit: the used share, or with `showRemaining`
// 100 − used (not below 0); the text is the value rounded with "%" behind
// and "~" in front unless the reading is fresh. None without a percentage.
struct Display {
    double value = 0;
    std::string text;
    friend bool operator==(const Display&, const Display&) = default;
};
std::optional<Display> display(const UsageSnapshot::Limit& limit, bool showRemaining);

// How close a limit is to full, from its used share: critical from 95 %,
// warning from 80 %, otherwise (and without a percentage) normal.
enum class LimitLevel { normal, warning, critical };
LimitLevel level(std::optional<double> usedPct);
// The share of a ring or bar to fill: used / 100 between 0 and 1; 0 without a percentage.
double fillFraction(std::optional<double> usedPct);

// The text of a limit alert: "Claude 5 h 80%" (the threshold, not the reading).
std::string alertText(const UsageSnapshot::Limit& limit, double threshold);

// How moments are shown in the detail and status lines.
struct DateFormat {
    // The user-visible text for an English key (or format).
    std::function<std::string(std::string_view)> localized;
    // A moment relative to now, in words ("in 2 hours", "yesterday").
    std::function<std::string(Date)> relative;
    // A moment's time of day in the user's short style, without seconds,
    // naming the day when it is not today ("21:51", "Fri 21:51").
    std::function<std::string(Date)> shortTime;
};

// The limit's detail line: its state ("old reading", "used since the
// reading", "window has reset"), "resets …" and "fills around …" or
// "~N% at reset", joined by " · "; empty when there is nothing to say.
std::string detail(const UsageSnapshot::Limit& limit, const DateFormat& format);

// The status line of a tool's live reading: "Read …", "Last read …", "CLI
// not found" or "Read failed: <message>".
std::string liveText(const UsageSnapshot::LiveStatus& status, const DateFormat& format);

// `tools` with every copy of `tool` removed and, when `on`, `tool` appended.
std::vector<std::string> settingLiveTool(std::vector<std::string> tools, const std::string& tool, bool on);

// `format` with "%@" and "%d" replaced by `argument` and "%%" by "%".
std::string substitute(std::string_view format, std::string_view argument);

}  // namespace AIUsageSupport
