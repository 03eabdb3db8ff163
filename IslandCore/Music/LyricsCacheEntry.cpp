#include "IslandCore/Music/LyricsCacheEntry.h"

#include <nlohmann/json.hpp>

#include <cmath>

nlohmann::json LyricsCacheEntry::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    if (lyrics) json["lyrics"] = lyrics->toJson();
    if (source) json["source"] = std::string(kLyricsSourceNames.toString(*source));
    json["offset"] = offset;
    if (notFoundAt) json["notFoundAt"] = notFoundAt->referenceSeconds();
    return json;
}

std::optional<LyricsCacheEntry> LyricsCacheEntry::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto offset = json.find("offset");
    if (offset == json.end() || !offset->is_number() || !std::isfinite(offset->get<double>())) return std::nullopt;
    LyricsCacheEntry entry;
    entry.offset = offset->get<double>();
    if (auto lyrics = json.find("lyrics"); lyrics != json.end() && !lyrics->is_null()) {
        entry.lyrics = Lyrics::fromJson(*lyrics);
        if (!entry.lyrics) return std::nullopt;
    }
    if (auto source = json.find("source"); source != json.end() && !source->is_null()) {
        if (!source->is_string()) return std::nullopt;
        entry.source = kLyricsSourceNames.fromString(source->get<std::string>());
        if (!entry.source) return std::nullopt;
    }
    if (auto notFound = json.find("notFoundAt"); notFound != json.end() && !notFound->is_null()) {
        if (!notFound->is_number() || !std::isfinite(notFound->get<double>())) return std::nullopt;
        entry.notFoundAt = Date::fromReferenceSeconds(notFound->get<double>());
    }
    return entry;
}

std::optional<LyricsCacheEntry> LyricsCacheEntry::decode(std::string_view text) {
    return fromJson(nlohmann::json::parse(text, nullptr, false));
}
