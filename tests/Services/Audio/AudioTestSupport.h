#pragma once

// Small builders of sound-server mirrors for the audio service tests.

#include "Platform/AudioHardware.h"

#include <string>

namespace AudioTestSupport {

inline AudioDeviceState device(uint32_t index, std::string name, std::string description,
                               std::map<std::string, std::string> properties = {{"device.class", "abstract"}}) {
    AudioDeviceState d;
    d.index = index;
    d.name = std::move(name);
    d.description = std::move(description);
    d.properties = std::move(properties);
    d.volumes = {ChannelVolumes::kNorm, ChannelVolumes::kNorm};
    return d;
}

inline AudioStreamState stream(uint32_t index, std::map<std::string, std::string> properties, bool corked = false) {
    AudioStreamState s;
    s.index = index;
    s.properties = std::move(properties);
    s.volumes = {ChannelVolumes::kNorm, ChannelVolumes::kNorm};
    s.corked = corked;
    return s;
}

// A stream of a program with a binary name and a process id.
inline AudioStreamState program(uint32_t index, const std::string& binary, int64_t pid, bool corked = false) {
    return stream(index,
                  {{"application.process.binary", binary},
                   {"application.process.id", std::to_string(pid)},
                   {"application.name", binary}},
                  corked);
}

}  // namespace AudioTestSupport
