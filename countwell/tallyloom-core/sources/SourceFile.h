#pragma once

// One discovered input file and the source it belongs to.

#include "countwell/tallyloom-core/ingest/ParserKind.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallyloom {

// The sources countwell reports, numbered as stored.
enum class SourceId : uint8_t {
    claude_code = 0,
    cowork = 1,
    claude_desktop = 2,
    codex = 3,
    chatgpt_desktop = 4,
    antigravity = 5,
    opencode = 6,
};

constexpr std::string_view toString(SourceId id) {
    switch (id) {
    case SourceId::claude_code: return "claude_code";
    case SourceId::cowork: return "cowork";
    case SourceId::claude_desktop: return "claude_desktop";
    case SourceId::codex: return "codex";
    case SourceId::chatgpt_desktop: return "chatgpt_desktop";
    case SourceId::antigravity: return "antigravity";
    case SourceId::opencode: return "opencode";
    }
    return "claude_code";
}

// A file's size and modification time.
struct FileStat {
    uint64_t size = 0;
    int64_t mtime_ms = 0;  // whole milliseconds; 0 for times before 1970
};

struct SourceFile {
    std::filesystem::path path;
    // "Inode { device_id: D, inode_number: N }", or "path:" and the lower-cased
    // path when the file's status cannot be read. Stored as file_checkpoint.file_id.
    std::string file_id;
    SourceId source = SourceId::claude_code;
    ParserKind kind = ParserKind::claude_code_jsonl;
    // Size and modification time from the status the identity was read from
    // (none when it could not be read); the ingest driver measures the file
    // itself when this is absent.
    std::optional<FileStat> measured;
};

}  // namespace tallyloom
