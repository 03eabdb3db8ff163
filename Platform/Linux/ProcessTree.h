#pragma once

// Parents of processes read from /proc.

#include <cstdint>
#include <optional>

namespace ProcessTree {

// The parent of a process; none when it cannot be read.
std::optional<int64_t> parentOf(int64_t pid);
// Whether process `pid` is `ancestor` or one of its descendants.
bool descendsFrom(int64_t pid, int64_t ancestor);

}  // namespace ProcessTree
