#include "IslandCore/Audio/AudioSupport.h"

#include "IslandCore/Foundation/LocalizedCompare.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace AudioSupport {

namespace {

// Mac OS Roman 0x80…0xFF; 0x00…0x7F are ASCII.
constexpr std::array<char16_t, 128> kMacRomanHigh{
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

void appendUTF8(std::string& out, char16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool contains(const std::map<std::string, std::string>& properties, const char* key,
              std::initializer_list<std::string_view> values) {
    const auto it = properties.find(key);
    if (it == properties.end()) return false;
    return std::find(values.begin(), values.end(), it->second) != values.end();
}

bool mentionsHDMI(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return text.find("hdmi") != std::string::npos;
}

int group(AudioDeviceInfo::Transport transport) {
    switch (transport) {
    case AudioDeviceInfo::Transport::builtIn: return 0;
    case AudioDeviceInfo::Transport::bluetooth: return 1;
    case AudioDeviceInfo::Transport::virtual_: return 3;
    default: return 2;
    }
}

}  // namespace

std::string fourCC(uint32_t value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint8_t byte = static_cast<uint8_t>(value >> shift);
        appendUTF8(out, byte < 0x80 ? char16_t(byte) : kMacRomanHigh[byte - 0x80]);
    }
    return out;
}

AudioDeviceInfo::Transport transport(uint32_t value) {
    using T = AudioDeviceInfo::Transport;
    static const std::array<std::pair<std::string_view, T>, 9> table{{{"bltn", T::builtIn},
                                                                      {"blue", T::bluetooth},
                                                                      {"blea", T::bluetooth},
                                                                      {"usb ", T::usb},
                                                                      {"airp", T::airPlay},
                                                                      {"hdmi", T::hdmi},
                                                                      {"dprt", T::hdmi},
                                                                      {"virt", T::virtual_},
                                                                      {"grup", T::virtual_}}};
    const std::string text = fourCC(value);
    for (const auto& [name, result] : table)
        if (text == name) return result;
    return T::other;
}

uint32_t transportCode(const DeviceTraits& traits) {
    const auto& p = traits.properties;
    if (contains(p, "device.api", {"bluez5", "bluez"}) || contains(p, "device.bus", {"bluetooth"})) return code("blue");
    if (contains(p, "device.bus", {"usb"})) return code("usb ");
    if (contains(p, "device.api", {"raop"}) || contains(p, "device.bus", {"raop"})) return code("airp");
    const auto profile = p.find("device.profile.name");
    if (mentionsHDMI(traits.activePort) || (profile != p.end() && mentionsHDMI(profile->second))) return code("hdmi");
    if (contains(p, "device.bus", {"pci", "platform"}) || contains(p, "device.form_factor", {"internal"}))
        return code("bltn");
    if (contains(p, "device.class", {"abstract", "filter"})) return code("virt");
    return 0;
}

std::string symbol(const AudioDeviceInfo& device, bool input) {
    std::string lower;
    icu::UnicodeString::fromUTF8(device.name).toLower().toUTF8String(lower);
    if (lower.find("airpods max") != std::string::npos) return "airpodsmax";
    if (lower.find("airpods pro") != std::string::npos) return "airpodspro";
    if (lower.find("airpods") != std::string::npos) return "airpods";
    using T = AudioDeviceInfo::Transport;
    switch (device.transport) {
    case T::builtIn: return input ? "mic" : "laptopcomputer";
    case T::bluetooth: return input ? "mic" : "headphones";
    case T::usb: return input ? "mic" : "hifispeaker";
    case T::airPlay: return "airplayaudio";
    case T::hdmi: return "tv";
    case T::virtual_: return "waveform";
    case T::other: break;
    }
    return input ? "mic" : "speaker.wave.2";
}

std::vector<AudioDeviceInfo> sorted(std::vector<AudioDeviceInfo> devices, const std::string& locale) {
    const LocalizedCompare compare(locale);
    std::stable_sort(devices.begin(), devices.end(), [&](const AudioDeviceInfo& a, const AudioDeviceInfo& b) {
        const int ga = group(a.transport), gb = group(b.transport);
        if (ga != gb) return ga < gb;
        return compare.less(a.name, b.name);
    });
    return devices;
}

std::string volumeSymbol(double volume, bool muted) {
    if (muted || volume <= 0.001) return "speaker.slash.fill";
    if (volume < 0.34) return "speaker.wave.1.fill";
    if (volume < 0.67) return "speaker.wave.2.fill";
    return "speaker.wave.3.fill";
}

int64_t levelNumber(double volume, bool muted) {
    if (muted) return 0;
    if (std::isnan(volume)) volume = 0;
    // A server volume v gives the share v / 65536 exactly, so this is the
    // server's (v × 100 + 32768) / 65536 in whole numbers.
    return static_cast<int64_t>(std::floor(std::clamp(volume, 0.0, 1.0) * 100 + 0.5));
}

}  // namespace AudioSupport
