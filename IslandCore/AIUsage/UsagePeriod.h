#pragma once

// The period whose totals countwell reports; the raw value is what follows
// "--period" on its command line.

#include "IslandCore/Foundation/EnumNames.h"

enum class UsagePeriod { today, week, month };

inline constexpr EnumNames<UsagePeriod, 3> kUsagePeriodNames{
    {{{UsagePeriod::today, "today"}, {UsagePeriod::week, "7d"}, {UsagePeriod::month, "30d"}}}};
