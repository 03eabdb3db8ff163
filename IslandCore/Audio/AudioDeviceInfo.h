#pragma once

// One audio device as the sound section lists it.

#include "IslandCore/Foundation/EnumNames.h"

#include <cstdint>
#include <string>

struct AudioDeviceInfo {
    enum class Transport { builtIn, bluetooth, usb, airPlay, hdmi, virtual_, other };

    uint32_t id = 0;  // our identity of the device, never 0 for a listed device
    std::string name;
    Transport transport = Transport::other;
    bool hasOutput = false;
    bool hasInput = false;

    AudioDeviceInfo() = default;
    AudioDeviceInfo(uint32_t deviceID, std::string deviceName, Transport deviceTransport, bool output, bool input)
        : id(deviceID), name(std::move(deviceName)), transport(deviceTransport), hasOutput(output), hasInput(input) {}

    friend bool operator==(const AudioDeviceInfo&, const AudioDeviceInfo&) = default;
};

inline constexpr EnumNames<AudioDeviceInfo::Transport, 7> kAudioTransportNames{{{
    {AudioDeviceInfo::Transport::builtIn, "builtIn"},
    {AudioDeviceInfo::Transport::bluetooth, "bluetooth"},
    {AudioDeviceInfo::Transport::usb, "usb"},
    {AudioDeviceInfo::Transport::airPlay, "airPlay"},
    {AudioDeviceInfo::Transport::hdmi, "hdmi"},
    {AudioDeviceInfo::Transport::virtual_, "virtual"},
    {AudioDeviceInfo::Transport::other, "other"},
}}};
