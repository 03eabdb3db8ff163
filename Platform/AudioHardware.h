#pragma once

// The sound server as the sound section and the per-app mixer see it: a
// mirror of its output devices (sinks), input devices (sources), the two
// defaults and the playing streams (sink inputs) with their properties.
//
// The mirror is read synchronously on the main queue; it is replaced as a
// whole when the server reports a change, and every observer is called on
// the main queue after the replacement. Writes go out at once and their
// results come back on the main queue: 0 for success, else the server's
// error code (a positive number; kNoEntity when the object has gone).
//
// Volumes are the server's channel volumes (see ChannelVolumes).
//
// Backends: PulseAudioHardware (libpulse; PulseAudio or PipeWire's pulse
// server), which the application reaches through ModuleAudioHardware (the
// module libKorvidAudio.so), FakeAudioHardware in tests.

#include "IslandCore/Audio/ChannelVolumes.h"
#include "IslandCore/Audio/TapGain.h"
#include "Platform/Cancellable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AudioDeviceState {
    uint32_t index = 0;  // the server's number; sinks and sources are numbered apart
    std::string name;  // the server's stable name of the device
    std::string description;  // the name people read
    std::map<std::string, std::string> properties;
    std::string activePort;  // name of the active port, empty without one
    ChannelVolumes::Volumes volumes;
    bool muted = false;
    bool isMonitor = false;  // a source that records a sink's output
    bool running = false;  // some stream plays to or records from it now

    friend bool operator==(const AudioDeviceState&, const AudioDeviceState&) = default;
};

struct AudioStreamState {
    uint32_t index = 0;
    uint32_t sink = 0;  // index of the sink it plays on
    std::map<std::string, std::string> properties;
    ChannelVolumes::Volumes volumes;
    bool muted = false;
    bool corked = false;  // paused by its application
    bool hasVolume = true;  // the stream carries a volume at all
    bool volumeWritable = true;

    // A property, or no value when the stream does not carry it (or it is empty).
    std::optional<std::string> property(const std::string& key) const;
    // The application's process id from its properties, when it is a whole positive number.
    std::optional<int64_t> processID() const;

    friend bool operator==(const AudioStreamState&, const AudioStreamState&) = default;
};

struct AudioHardwareState {
    bool available = false;  // a sound server is reachable; every list is empty otherwise
    std::vector<AudioDeviceState> sinks;
    std::vector<AudioDeviceState> sources;
    std::string defaultSink;  // name, empty when none
    std::string defaultSource;  // name, empty when none
    std::vector<AudioStreamState> streams;

    const AudioDeviceState* sink(const std::string& name) const;
    const AudioDeviceState* source(const std::string& name) const;
    const AudioStreamState* stream(uint32_t index) const;

    friend bool operator==(const AudioHardwareState&, const AudioHardwareState&) = default;
};

class AudioHardware {
public:
    using Completion = std::function<void(int error)>;

    // The server's "no such entity" error: the object went away before the write reached it.
    static constexpr int kNoEntity = 5;
    // The server's "connection terminated" error: the answer to every write while no server is reachable.
    static constexpr int kNoConnection = 11;

    virtual ~AudioHardware() = default;

    // The mirror (main queue only).
    virtual const AudioHardwareState& state() const = 0;
    // `changed` runs on the main queue after each replacement of the mirror.
    [[nodiscard]] virtual Cancellable observe(std::function<void()> changed) = 0;

    virtual void setDefaultSink(const std::string& name, Completion done) = 0;
    virtual void setDefaultSource(const std::string& name, Completion done) = 0;
    virtual void setSinkVolume(const std::string& name, const ChannelVolumes::Volumes& volumes, Completion done) = 0;
    virtual void setSinkMute(const std::string& name, bool muted, Completion done) = 0;
    virtual void setStreamVolume(uint32_t index, const ChannelVolumes::Volumes& volumes, Completion done) = 0;
    virtual void setStreamMute(uint32_t index, bool muted, Completion done) = 0;

    // Waits up to `seconds` for the writes sent so far to reach the server
    // (used on the way out, when the main queue no longer runs). Returns
    // whether they all did.
    virtual bool flush(double seconds) = 0;

    // Whether the backend measures what a tapped stream plays. Where it does,
    // attachMeter() makes it raise `gain`'s peak and block count for every
    // block of the stream; detachMeter() stops that.
    virtual bool measuresLevels() const { return false; }
    virtual void attachMeter(uint32_t /*stream*/, std::shared_ptr<TapGain> /*gain*/) {}
    virtual void detachMeter(uint32_t /*stream*/) {}
};
