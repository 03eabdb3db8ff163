#pragma once

// Which reader handles a source file. The stored name is what
// file_checkpoint.parser holds and what several readers write into `source`.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyloom {

enum class ParserKind : uint8_t {
    claude_code_jsonl = 0,
    cowork_jsonl = 1,
    cowork_audit = 2,
    claude_plan_history = 3,
    codex_rollout = 4,
    antigravity_db = 5,
    opencode_db = 6,
};

inline constexpr ParserKind kAllParserKinds[] = {
    ParserKind::claude_code_jsonl,   ParserKind::cowork_jsonl,  ParserKind::cowork_audit,
    ParserKind::claude_plan_history, ParserKind::codex_rollout, ParserKind::antigravity_db,
    ParserKind::opencode_db,
};

constexpr std::string_view toString(ParserKind kind) {
    switch (kind) {
    case ParserKind::claude_code_jsonl: return "claude_code_jsonl";
    case ParserKind::cowork_jsonl: return "cowork_jsonl";
    case ParserKind::cowork_audit: return "cowork_audit";
    case ParserKind::claude_plan_history: return "claude_plan_history";
    case ParserKind::codex_rollout: return "codex_rollout";
    case ParserKind::antigravity_db: return "antigravity_db";
    case ParserKind::opencode_db: return "opencode_db";
    }
    return "claude_code_jsonl";
}

constexpr std::optional<ParserKind> parserKindFromString(std::string_view text) {
    for (ParserKind kind : kAllParserKinds)
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

// Kinds whose one reader call always covers the whole file.
constexpr bool isWholeFileKind(ParserKind kind) {
    return kind == ParserKind::claude_plan_history || kind == ParserKind::antigravity_db ||
           kind == ParserKind::opencode_db;
}

// SQLite databases, measured together with their write-ahead log.
constexpr bool isDatabaseKind(ParserKind kind) {
    return kind == ParserKind::antigravity_db || kind == ParserKind::opencode_db;
}

}  // namespace tallyloom
