#pragma once

// The name and one-line hint a template is shown with: built-in templates by
// their id (whatever name was stored), the user's own by their stored name
// and their rule's description.

#include "IslandCore/Watch/WatchTemplate.h"

#include <string>

namespace WatchTemplateText {

std::string name(const WatchTemplate& watchTemplate);
std::string hint(const WatchTemplate& watchTemplate);

}  // namespace WatchTemplateText
