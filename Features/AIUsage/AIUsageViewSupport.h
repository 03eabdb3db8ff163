#pragma once

// What the AI usage views share: localised texts, how moments are written
// (ICU's relative words, the locale's short time), and the limit colours.

#include "IslandCore/AIUsage/AIUsageSupport.h"
#include "IslandCore/Foundation/Date.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

namespace AIUsageViewSupport {

// The user-visible text for an English key.
QString text(std::string_view englishKey);
// Moments relative to `now` (the real clock when none is given), in the
// current locale.
AIUsageSupport::DateFormat dateFormat(std::function<Date()> now = {});

QColor systemRed();
QColor systemOrange();
// The colour of a limit by its used share: red from 95 %, orange from 80 %,
// else (and without a percentage) the accent colour.
QColor limitColor(std::optional<double> usedPct);

}  // namespace AIUsageViewSupport
