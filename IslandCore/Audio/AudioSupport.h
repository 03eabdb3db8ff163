#pragma once

// The device side of the sound section: transport codes and their
// four-character form, the symbol shown for a device and for a volume, the
// display order of device lists and the level number of the volume row.

#include "IslandCore/Audio/AudioDeviceInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace AudioSupport {

// The four bytes of `code`, most significant first, as Mac OS Roman text (UTF-8).
std::string fourCC(uint32_t code);

// The four-character code of a four-letter text ('bltn'); the text must hold 4 bytes.
constexpr uint32_t code(std::string_view text) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

AudioDeviceInfo::Transport transport(uint32_t code);

// What the sound server tells about how a device is attached: its property
// list, the name of its active port and of its profile.
struct DeviceTraits {
    std::map<std::string, std::string> properties;
    std::string activePort;
};
// The transport code of a device of the sound server: 'blue' for Bluetooth,
// 'usb ', 'airp' for network (RAOP) speakers, 'hdmi' when the active port or
// the profile is HDMI, 'bltn' for devices on the PCI or platform bus or of
// the internal form factor, 'virt' for abstract and filter devices, else 0.
uint32_t transportCode(const DeviceTraits& traits);

// The symbol of a device in an output list (`input` false) or an input list.
std::string symbol(const AudioDeviceInfo& device, bool input);

// The devices in display order: built-in, Bluetooth, then USB, AirPlay, HDMI
// and others together, then virtual ones; by name (case-insensitive, in the
// collation of `locale`, the current locale when empty) within a group;
// stable.
std::vector<AudioDeviceInfo> sorted(std::vector<AudioDeviceInfo> devices, const std::string& locale = {});

std::string volumeSymbol(double volume, bool muted);

// The number shown beside a volume, a share of the normal volume: 0 while
// muted, else the sound server's own percentage (as pactl and the desktop's
// sound settings show it), the share × 100 rounded half up. A share outside
// 0…1 or not finite is clamped.
int64_t levelNumber(double volume, bool muted);

}  // namespace AudioSupport
