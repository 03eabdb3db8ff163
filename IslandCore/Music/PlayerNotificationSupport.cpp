#include "IslandCore/Music/PlayerNotificationSupport.h"

#include "IslandCore/Foundation/JsonReadSupport.h"
#include "IslandCore/Foundation/NumberText.h"
#include "IslandCore/Foundation/UnicodeText.h"

#include <charconv>
#include <cmath>

namespace PlayerNotificationSupport {

namespace {

using nlohmann::json;

const json* value(const json& info, const char* key) { return JsonReadSupport::member(info, key); }

std::optional<std::string> text(const json& info, const char* key) {
    const json* v = value(info, key);
    return v ? JsonReadSupport::string(*v) : std::nullopt;
}

// A number, or a text that is wholly a finite decimal number.
std::optional<double> number(const json& info, const char* key) {
    const json* v = value(info, key);
    if (!v) return std::nullopt;
    std::optional<double> result;
    if (v->is_number())
        result = v->get<double>();
    else if (v->is_string())
        result = NumberText::decimal(v->get_ref<const std::string&>());
    if (result && !std::isfinite(*result)) return std::nullopt;
    return result;
}

// A value as text: a text as itself, a number as its digits.
std::optional<std::string> textForm(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number_float()) {
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, v.get<double>());
        return std::string(buffer, r.ptr);
    }
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    return v.dump();
}

}  // namespace

std::optional<NowPlayingSnapshot> snapshot(const json& info, const Source& source, Date now) {
    const std::string state = UnicodeText::lowercased(text(info, "Player State").value_or(""));
    if (state == "stopped") return std::nullopt;
    auto name = text(info, "Name");
    if (!name || name->empty()) return std::nullopt;

    NowPlayingSnapshot s;
    s.title = std::move(*name);
    auto total = number(info, "Total Time");
    if (!total) total = number(info, "Duration");
    if (total && *total > 0) s.duration = *total / 1000;
    s.isPlaying = state == "playing";
    s.rate = s.isPlaying ? 1.0 : 0.0;
    s.artist = text(info, "Artist").value_or("");
    s.album = text(info, "Album").value_or("");
    s.elapsed = number(info, "Playback Position");
    s.sampledAt = now;
    if (auto trackID = text(info, "Track ID"))
        s.trackID = std::move(trackID);
    else if (const json* persistent = value(info, "PersistentID"); persistent && !persistent->is_null())
        s.trackID = textForm(*persistent);
    s.bundleID = source.bundleID;
    return s;
}

}  // namespace PlayerNotificationSupport
