#pragma once

// The process groups of the children countwell started. On SIGTERM every
// registered group is ended before the process itself ends, so no tool
// program outlives countwell. The handler only reads a fixed table of
// atomics, which keeps it async-signal-safe.

#include <sys/types.h>

namespace tallyloom::ChildProcessGroups {

inline constexpr int kCapacity = 64;

// Records a child's process group; false when the table is full.
bool add(pid_t process_group);
// Forgets a group once its children have been reaped.
void remove(pid_t process_group);

// SIGTERM: SIGKILL to every recorded group, then the default action, so the
// process ends with the usual "killed by SIGTERM" status.
void install_termination_handler();

// What the handler does before re-raising (tests call it directly).
void end_all_groups();

}  // namespace tallyloom::ChildProcessGroups
