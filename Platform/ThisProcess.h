#pragma once

// Korvid's own process as the system sees it.

#include <cstdint>
#include <filesystem>

namespace ThisProcess {

// The process id.
std::int64_t id();

// The id of the user the process runs as.
std::uint32_t userID();

// The folder of the running program; empty when it cannot be read.
std::filesystem::path programFolder();

// Gives the calling thread the scheduling priority `nice` (0 normal, up to 19
// for work that should yield to everything else). Failing quietly leaves the
// thread as it was.
void setThreadNice(int nice);

}  // namespace ThisProcess
