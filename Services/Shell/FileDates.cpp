#include "Services/Shell/FileDates.h"

#include <chrono>
#include <system_error>

namespace FileDates {

std::optional<Date> modificationDate(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    const auto time = entry.last_write_time(error);
    if (error) return std::nullopt;
    const auto system = std::chrono::file_clock::to_sys(time);
    return Date::fromSecondsSince1970(std::chrono::duration<double>(system.time_since_epoch()).count());
}

}  // namespace FileDates
