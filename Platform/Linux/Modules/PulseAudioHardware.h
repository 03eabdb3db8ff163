#pragma once

// The sound server through libpulse: PulseAudio, or PipeWire's pulse server.
//
// A threaded libpulse main loop keeps one connection, subscribed to sinks,
// sources, sink inputs and the server's defaults; after every reported change
// it reads the four lists again (changes that arrive meanwhile are folded
// into one more read) and posts the new mirror to the main queue. The
// server is never started on our behalf. Without a server the mirror is
// empty and unavailable and the connection is tried again every
// `retrySeconds`; when the server goes away (a restart) the same happens,
// and the first mirror of the new server replaces the empty one.

#include "Platform/AudioHardware.h"
#include "Platform/MainQueue.h"

#include <memory>
#include <string>

class PulseAudioHardware final : public AudioHardware {
public:
    // `server` is a server address as libpulse takes it ("unix:/path"); empty
    // is the session's default server.
    explicit PulseAudioHardware(MainQueue& queue, std::string server = {}, double retrySeconds = 2.0);
    ~PulseAudioHardware() override;
    PulseAudioHardware(const PulseAudioHardware&) = delete;
    PulseAudioHardware& operator=(const PulseAudioHardware&) = delete;

    const AudioHardwareState& state() const override;
    Cancellable observe(std::function<void()> changed) override;

    void setDefaultSink(const std::string& name, Completion done) override;
    void setDefaultSource(const std::string& name, Completion done) override;
    void setSinkVolume(const std::string& name, const ChannelVolumes::Volumes& volumes, Completion done) override;
    void setSinkMute(const std::string& name, bool muted, Completion done) override;
    void setStreamVolume(uint32_t index, const ChannelVolumes::Volumes& volumes, Completion done) override;
    void setStreamMute(uint32_t index, bool muted, Completion done) override;
    bool flush(double seconds) override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};
