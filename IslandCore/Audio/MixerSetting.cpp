#include "IslandCore/Audio/MixerSetting.h"

#include "IslandCore/Audio/ChannelVolumes.h"

#include <algorithm>
#include <cmath>

float MixerSetting::unmutedGain() const {
    double c = level;
    if (!(c > 0)) c = 0;  // also a level that is not a number
    if (c > 1) c = 1;
    return static_cast<float>(c * c);
}

float MixerSetting::gain() const { return muted ? 0.0f : unmutedGain(); }

uint32_t MixerSetting::serverVolume() const { return ChannelVolumes::fromLinear(unmutedGain()); }

double MixerSetting::volume() const { return double(serverVolume()) / double(ChannelVolumes::kNorm); }

MixerSetting MixerSetting::forVolume(double volume, bool muted) {
    if (!(volume > 0)) volume = 0;
    volume = std::min(volume, 1.0);
    // The inverse of the server's curve: gain = volume³, level = √gain.
    return MixerSetting(std::sqrt(volume * volume * volume), muted);
}

nlohmann::json MixerSetting::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    json["level"] = level;
    json["muted"] = muted;
    return json;
}

std::optional<MixerSetting> MixerSetting::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto level = json.find("level");
    const auto muted = json.find("muted");
    if (level == json.end() || muted == json.end() || !level->is_number() || !muted->is_boolean()) return std::nullopt;
    return MixerSetting(level->get<double>(), muted->get<bool>());
}

std::optional<std::map<std::string, MixerSetting>> MixerSetting::mapFromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    std::map<std::string, MixerSetting> map;
    for (const auto& [key, value] : json.items()) {
        auto setting = fromJson(value);
        if (!setting) return std::nullopt;
        map.emplace(key, *setting);
    }
    return map;
}

nlohmann::json MixerSetting::mapToJson(const std::map<std::string, MixerSetting>& map) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, setting] : map) json[key] = setting.toJson();
    return json;
}
