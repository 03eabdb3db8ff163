#pragma once

// One line describing a watch rule, for the watch list and the template
// hints ("number ≥ 100", "bar reaches 99%"), in the user's language.

#include "IslandCore/Watch/WatchRule.h"

#include <string>

namespace WatchRuleText {

std::string describe(const WatchRule& rule);

}  // namespace WatchRuleText
