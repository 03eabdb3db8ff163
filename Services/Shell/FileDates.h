#pragma once

// When a file was last written, as a Date.

#include "IslandCore/Foundation/Date.h"

#include <filesystem>
#include <optional>

namespace FileDates {

// The entry's modification time; none when it cannot be read.
std::optional<Date> modificationDate(const std::filesystem::directory_entry& entry);

}  // namespace FileDates
