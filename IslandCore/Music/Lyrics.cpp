#include "IslandCore/Music/Lyrics.h"

#include "IslandCore/Foundation/JsonReadSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>

nlohmann::json LyricLine::toJson() const {
    nlohmann::json out = nlohmann::json::object();
    if (time) out["time"] = *time;
    out["text"] = text;
    return out;
}

std::optional<LyricLine> LyricLine::fromJson(const nlohmann::json& json) {
    const nlohmann::json* text = JsonReadSupport::member(json, "text");
    if (!text || !text->is_string()) return std::nullopt;
    LyricLine line{std::nullopt, text->get<std::string>()};
    if (const nlohmann::json* time = JsonReadSupport::member(json, "time"); time && !time->is_null()) {
        line.time = JsonReadSupport::real(*time);
        if (!line.time) return std::nullopt;
    }
    return line;
}

bool Lyrics::isSynced() const {
    return std::any_of(lines.begin(), lines.end(), [](const LyricLine& l) { return l.time.has_value(); });
}

nlohmann::json Lyrics::toJson() const {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& line : lines) array.push_back(line.toJson());
    return {{"lines", std::move(array)}, {"embeddedOffset", embeddedOffset}};
}

std::optional<Lyrics> Lyrics::fromJson(const nlohmann::json& json) {
    const nlohmann::json* lines = JsonReadSupport::member(json, "lines");
    const nlohmann::json* offset = JsonReadSupport::member(json, "embeddedOffset");
    if (!lines || !lines->is_array() || !offset) return std::nullopt;
    Lyrics lyrics;
    const auto value = JsonReadSupport::real(*offset);
    if (!value) return std::nullopt;
    lyrics.embeddedOffset = *value;
    for (const auto& element : *lines) {
        auto line = LyricLine::fromJson(element);
        if (!line) return std::nullopt;
        lyrics.lines.push_back(std::move(*line));
    }
    return lyrics;
}
