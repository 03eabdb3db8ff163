#pragma once

// Which AI tool a row belongs to. The text ids are what the store's `tool`
// columns and the output carry.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyloom {

enum class Tool : uint8_t { claude_code, codex, claude_desktop, antigravity, opencode };

inline constexpr Tool kAllTools[] = {Tool::claude_code, Tool::codex, Tool::claude_desktop, Tool::antigravity,
                                     Tool::opencode};

constexpr std::string_view toString(Tool tool) {
    switch (tool) {
    case Tool::claude_code: return "claude_code";
    case Tool::codex: return "codex";
    case Tool::claude_desktop: return "claude_desktop";
    case Tool::antigravity: return "antigravity";
    case Tool::opencode: return "opencode";
    }
    return "claude_code";
}

// Exact, case-sensitive match of the whole text; anything else is none.
constexpr std::optional<Tool> toolFromString(std::string_view text) {
    for (Tool tool : kAllTools)
        if (toString(tool) == text) return tool;
    return std::nullopt;
}

}  // namespace tallyloom
