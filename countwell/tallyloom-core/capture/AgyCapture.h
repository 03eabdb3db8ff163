#pragma once

// Antigravity's plan limits, read live: the agy program prints its usage
// command as JSON once; the last JSON object line of its output lists the
// usage buckets of each group.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/store/LimitSnapshot.h"

namespace tallyloom::AgyCapture {

inline constexpr std::chrono::milliseconds kOutputDeadline{35000};
inline constexpr size_t kMaxOutputBytes = 4194304;
inline constexpr std::string_view kNotSignedIn = "agy_not_signed_in";

std::vector<std::string> agy_arguments();

// The last line of `output` (UTF-8 repaired, lines trimmed) that is a JSON
// object, or none.
std::optional<nlohmann::json> find_document(std::string_view output);

// The stored window id of a bucket's `window` text, or none.
std::optional<std::string> window_of(std::string_view bucket_window);

// The readings of the program's whole output, or the failure text.
Result<std::vector<LimitSnapshot>> parse_agy_output(std::string_view output, int64_t now);

// Runs the program; the error text is the row's message.
Result<std::vector<LimitSnapshot>> capture_agy(const std::filesystem::path& program,
                                               const std::filesystem::path& working_dir, int64_t now,
                                               std::chrono::milliseconds output_deadline = kOutputDeadline);

}  // namespace tallyloom::AgyCapture
