#pragma once

// Reads one Antigravity conversation database (a copy of it) whole: one usage
// event per model generation ("ag:" keys) and one tool call per tool step
// ("agt:" keys). Keeps no state; the store's keyed merges absorb re-reads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/ingest/ParserOutput.h"

namespace tallyloom::antigravity {

// Token counters of one generation's usage message.
struct GenerationUsage {
    uint64_t input = 0;
    uint64_t cache_read = 0;
    uint64_t cache_write = 0;
    uint64_t cache_write_1h = 0;
    uint64_t output = 0;
    uint64_t reasoning = 0;
    uint64_t request_size = 0;  // input + cache write + cache read
};

// None when a field exceeds 10^12 (implausible).
std::optional<GenerationUsage> generation_usage(std::string_view usageMessage);

// A "file://" URI as a folder path: percent-decoded, network paths as
// "//host/...", drive paths as "C:\...", trailing separators removed.
std::optional<std::string> file_uri_to_path(std::string_view uri);

// The client name of a conversation database: the data root's folder name
// (two levels up) lower-cased with "-" as "_", or "antigravity".
std::string client_of(const std::filesystem::path& databasePath);

Result<ParserOutput> read_database(const std::filesystem::path& path);

}  // namespace tallyloom::antigravity
