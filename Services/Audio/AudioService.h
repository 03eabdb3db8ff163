#pragma once

// The sound section's devices: the output and input devices of the sound
// server, the two defaults, and the volume and mute of the default output.
// Reads the AudioHardware mirror after each change once started; writes go
// through it. Main queue only.
//
// Device ids are ours (AudioDeviceIds), never 0; 0 means "no device".

#include "IslandCore/Audio/AudioDeviceIds.h"
#include "IslandCore/Audio/AudioDeviceInfo.h"
#include "Platform/AudioHardware.h"
#include "Platform/Published.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioService {
public:
    // `locale` orders device names (empty: the current locale).
    explicit AudioService(AudioHardware& hardware, std::string locale = {});
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    Published<std::vector<AudioDeviceInfo>> outputs;
    Published<std::vector<AudioDeviceInfo>> inputs;
    Published<uint32_t> defaultOutput{0};
    Published<uint32_t> defaultInput{0};
    Published<double> volume{0.0};
    Published<bool> muted{false};
    Published<bool> canSetVolume{false};

    // Starts following the server (once; later calls do nothing) and reloads.
    void start();
    bool isListening() const { return listening_; }
    // Reads devices, defaults and the default output's volume again.
    void reload();

    // Writes the default output's volume (clamped to 0…1, balance kept); a
    // volume above 0 also unmutes a muted output.
    void setVolume(double value);
    void setMuted(bool flag);
    // Makes the device the server's default; the new default shows once the server reports it.
    void setDefaultOutput(uint32_t id);
    void setDefaultInput(uint32_t id);

    // Devices whose name begins with this are our own and never listed.
    static constexpr const char* kHiddenPrefix = "Korvid Mixer";

private:
    void readVolume();
    const AudioDeviceState* defaultSink() const;

    AudioHardware& hardware_;
    std::string locale_;
    AudioDeviceIds ids_;
    bool listening_ = false;
    Cancellable observation_;
};
