#pragma once

// The stored per-application volume: a slider level and a mute flag.
//
// level 1.0 plays the application unchanged, 0.0 silences it; the gain is the
// square of the clamped level (a perceptual curve: level 0.5 gives 0.25).
// JSON form: {"level": number, "muted": bool}, both keys required.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

struct MixerSetting {
    double level = 1.0;
    bool muted = false;

    MixerSetting() = default;
    MixerSetting(double volume, bool mute) : level(volume), muted(mute) {}

    // True when the application must be changed at all: muted, or a level below 0.995.
    bool needsTap() const { return muted || level < 0.995; }
    // 0 when muted, else the clamped level squared (a level that is not a number counts as 0).
    float gain() const;
    // The level's gain without the mute flag (what a muted stream goes back to).
    float unmutedGain() const;

    nlohmann::json toJson() const;
    static std::optional<MixerSetting> fromJson(const nlohmann::json& json);

    // The stored map of app key to setting; any undecodable member makes the whole map unreadable.
    static std::optional<std::map<std::string, MixerSetting>> mapFromJson(const nlohmann::json& json);
    static nlohmann::json mapToJson(const std::map<std::string, MixerSetting>& map);

    friend bool operator==(const MixerSetting&, const MixerSetting&) = default;
};
