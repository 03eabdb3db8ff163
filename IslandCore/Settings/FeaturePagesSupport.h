#pragma once

// The rules behind the feature pages of the settings window (clipboard,
// timer, calendar): the pomodoro plan's minute steppers, the lists of
// excluded applications and hidden calendars, and the desktop-file id of an
// application entry the user picked.

#include "IslandCore/Timers/PomodoroPlan.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FeaturePagesSupport {

// A phase length of the plan, edited in whole minutes.
enum class PlanField { work, shortBreak, longBreak };

double seconds(const PomodoroPlan& plan, PlanField field);
// The plan with `field` set to `minutes` × 60 seconds; the other fields kept.
PomodoroPlan withMinutes(PomodoroPlan plan, PlanField field, std::int64_t minutes);

// Stored seconds as whole minutes, truncated toward zero; none for values
// that have no whole number of minutes (NaN, infinities, beyond ±1e15 s).
std::optional<std::int64_t> wholeMinutes(double seconds);
// The position a stepper over [minimum, maximum] minutes shows for a stored
// length: the whole minutes clamped into the range; the minimum for NaN.
int stepperMinutes(double seconds, int minimum, int maximum);

// `list` without any occurrence of `value`; the others keep their order.
std::vector<std::string> removingAll(std::vector<std::string> list, std::string_view value);
// `list` with `value` appended at the end, unless it is already there (none then).
std::optional<std::vector<std::string>> appendingNew(std::vector<std::string> list, std::string value);

// The hidden calendars after the user turns one calendar on (every
// occurrence of its id removed) or off (its id appended).
std::vector<std::string> hiddenCalendars(std::vector<std::string> hidden, const std::string& calendarID, bool shown);

// The desktop-file id of the entry at `entry`: its path below one of the
// `applicationFolders` with "/" replaced by "-" (the first folder that holds
// it wins), else its file name; always without ".desktop". None when the
// file is not a ".desktop" file or the id could not name an entry.
std::optional<std::string> desktopFileID(const std::filesystem::path& entry,
                                         const std::vector<std::filesystem::path>& applicationFolders);

}  // namespace FeaturePagesSupport
