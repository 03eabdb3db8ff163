#pragma once

// The stored per-application volume: a level and a mute flag.
//
// level 1.0 plays the application unchanged, 0.0 silences it; the gain is the
// square of the clamped level, and the sound server gets the volume of that
// gain (ChannelVolumes::fromLinear: the cube root of the gain × normal), so
// level 0.5 gives the server 63 %. What people see and set is that share of
// the normal volume (volume(), forVolume()), the percentage the sound server
// and the desktop's sound settings show; the level is only the stored form.
// JSON form: {"level": number, "muted": bool}, both keys required.

#include <cstdint>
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
    // The volume the sound server gets for the level, mute aside.
    uint32_t serverVolume() const;
    // That volume as a share of the normal volume (0…1): the slider's position.
    double volume() const;
    // The setting whose server volume is `volume` (a share of the normal
    // volume, clamped to 0…1; not a number counts as 0).
    static MixerSetting forVolume(double volume, bool muted);

    nlohmann::json toJson() const;
    static std::optional<MixerSetting> fromJson(const nlohmann::json& json);

    // The stored map of app key to setting; any undecodable member makes the whole map unreadable.
    static std::optional<std::map<std::string, MixerSetting>> mapFromJson(const nlohmann::json& json);
    static nlohmann::json mapToJson(const std::map<std::string, MixerSetting>& map);

    friend bool operator==(const MixerSetting&, const MixerSetting&) = default;
};
