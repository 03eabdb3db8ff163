#include "Platform/AudioHardware.h"

#include "Platform/MainQueue.h"

#include <atomic>
#include <charconv>

std::optional<std::string> AudioStreamState::property(const std::string& key) const {
    const auto it = properties.find(key);
    if (it == properties.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

std::optional<int64_t> AudioStreamState::processID() const {
    const auto text = property("application.process.id");
    if (!text) return std::nullopt;
    int64_t pid = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), pid);
    if (error != std::errc() || end != text->data() + text->size() || pid <= 0) return std::nullopt;
    return pid;
}

namespace {
template <typename List>
auto findByName(const List& list, const std::string& name) -> decltype(&list.front()) {
    for (const auto& item : list)
        if (item.name == name) return &item;
    return nullptr;
}
}  // namespace

const AudioDeviceState* AudioHardwareState::sink(const std::string& name) const { return findByName(sinks, name); }
const AudioDeviceState* AudioHardwareState::source(const std::string& name) const { return findByName(sources, name); }
const AudioStreamState* AudioHardwareState::stream(uint32_t index) const {
    for (const auto& s : streams)
        if (s.index == index) return &s;
    return nullptr;
}
