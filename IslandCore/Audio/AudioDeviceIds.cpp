#include "IslandCore/Audio/AudioDeviceIds.h"

uint32_t AudioDeviceIds::id(Kind kind, const std::string& name) {
    const auto key = std::make_pair(kind, name);
    if (const auto it = ids_.find(key); it != ids_.end()) return it->second;
    const uint32_t id = next_++;
    ids_.emplace(key, id);
    names_.emplace(id, key);
    return id;
}

std::optional<std::pair<AudioDeviceIds::Kind, std::string>> AudioDeviceIds::lookup(uint32_t id) const {
    const auto it = names_.find(id);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}
