#pragma once

// Lyrics of one track: synced (lines with times) or plain. This is also the
// form the lyrics cache files store, so the JSON keys are a file format:
// {"lines": [{"time": 12.34, "text": "..."}, ...], "embeddedOffset": 0}
// with "time" left out for an unsynced line.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

struct LyricLine {
    std::optional<double> time;  // seconds from the start; none when unsynced
    std::string text;  // may be empty (an instrumental gap)

    nlohmann::json toJson() const;
    // None when "text" is missing or a member has the wrong type; a null "time" is none.
    static std::optional<LyricLine> fromJson(const nlohmann::json& json);

    friend bool operator==(const LyricLine&, const LyricLine&) = default;
};

struct Lyrics {
    std::vector<LyricLine> lines;  // sorted by time when synced
    double embeddedOffset = 0;  // seconds, from an "offset" tag

    bool isSynced() const;

    nlohmann::json toJson() const;
    // None unless both "lines" and "embeddedOffset" are present and well formed.
    static std::optional<Lyrics> fromJson(const nlohmann::json& json);

    friend bool operator==(const Lyrics&, const Lyrics&) = default;
};
