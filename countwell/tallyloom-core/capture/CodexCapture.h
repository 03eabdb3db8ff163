#pragma once

// Codex's rate limits, read live: the codex program runs as a JSON-RPC
// server on its standard streams; after the opening handshake one
// "account/rateLimits/read" request returns every limit window.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/capture/LiveChild.h"
#include "countwell/tallyloom-core/capture/ReplyReader.h"
#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/store/LimitSnapshot.h"

namespace tallyloom::CodexCapture {

inline constexpr std::chrono::milliseconds kReplyDeadline{20000};
inline constexpr std::string_view kNotSignedIn = "codex_not_signed_in";
inline constexpr std::string_view kNoAnswer = "codex did not answer in time";

std::vector<std::string> codex_arguments();

// The three messages, each one compact line with its line feed.
std::string initialize_line();
std::string initialized_line();
std::string rate_limits_line();

// The `result` of the reply with `id` (null when it has none), or the
// failure: kNoAnswer, kNotSignedIn, or the error's own message.
Result<nlohmann::ordered_json> read_codex_rpc_reply(ReplyReader::Clock::time_point deadline, ReplyReader& reader,
                                                    int64_t id);

// The readings of a rate-limit result, or kNotSignedIn when it has none.
Result<std::vector<LimitSnapshot>> parse_codex_rate_limits(const nlohmann::ordered_json& result, int64_t now);

// Runs the exchange in our own working folder; the error text is the row's
// message.
Result<std::vector<LimitSnapshot>> capture_codex(const std::filesystem::path& program, int64_t now,
                                                 std::chrono::milliseconds reply_deadline = kReplyDeadline);

}  // namespace tallyloom::CodexCapture
