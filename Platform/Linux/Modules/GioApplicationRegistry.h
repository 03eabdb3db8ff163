#pragma once

// The applications GIO registers for a MIME type: those that take every one
// of a set of files (by the files' common type), and starting one of them
// with the files. Main thread only. GIO's shared session-bus connection is
// taken first (GioSessionBus), since GIO's file information and launching
// may use it; a bus that does not answer within GioSessionBus::kShortWait
// leaves both calls without an answer of GIO's (no applications, nothing
// started) rather than holding up the main thread.

#include "IslandCore/Foundation/DesktopEntry.h"

#include <filesystem>
#include <vector>

namespace GioApplicationRegistry {

// In the registry's order; none when the files have no type in common.
std::vector<DesktopEntry> applicationsFor(const std::vector<std::filesystem::path>& files);
// Starts the application with the files; whether it was started.
bool open(const DesktopEntry& application, const std::vector<std::filesystem::path>& files);

}  // namespace GioApplicationRegistry
