#pragma once

// Starts a program that outlives Korvid and is never waited for (a settings
// application, say): argument 0 is the program, looked up in PATH.

#include <string>
#include <vector>

namespace QtDetachedLaunch {

// Whether the program started.
bool start(const std::vector<std::string>& arguments);

}  // namespace QtDetachedLaunch
