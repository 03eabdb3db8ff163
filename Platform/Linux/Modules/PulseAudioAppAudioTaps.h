#pragma once

// Equalizer taps through libpulse (PulseAudio, or PipeWire's pulse server):
// a tap is a record stream on the monitor of the sink a stream plays on,
// limited to that one stream (pa_stream_set_monitor_stream), in 32-bit float
// at the sink's rate and channels. It runs on a threaded libpulse main loop
// of its own ("dev.korvid.eq.io"), where every block read goes straight into
// the tap's LevelAnalyzer: no lock of ours, no allocation, no log there.
//
// The stream asks for fragments of one analyser block (LevelAnalyzer::kSize
// frames, about 21 ms at 48 kHz) with an adjusted latency: the server then
// wakes that thread about once per block, and every block the analyser
// finishes is new to the equalizer's 30 Hz tick. Smaller fragments only add
// wake-ups (the bands change once per block whatever the fragment).
//
// Taps are built on a worker thread (connecting on first use); results come
// back on the main queue. Without a sound server every build fails with the
// reason.

#include "Platform/AliveToken.h"
#include "Platform/AppAudioTap.h"
#include "Platform/MainQueue.h"
#include "Platform/SerialWorker.h"

#include <memory>
#include <string>

// A tap this backend builds.
class PulseAudioAppAudioTap : public AppAudioTap {
public:
    // The record stream's fragment as the server granted it, in frames.
    virtual size_t grantedFragmentFrames() const = 0;
};

class PulseAudioAppAudioTaps final : public AppAudioTaps {
public:
    // `server` as libpulse takes it ("unix:/path"); empty is the session's default server.
    explicit PulseAudioAppAudioTaps(MainQueue& queue, std::string server = {});
    ~PulseAudioAppAudioTaps() override;
    PulseAudioAppAudioTaps(const PulseAudioAppAudioTaps&) = delete;
    PulseAudioAppAudioTaps& operator=(const PulseAudioAppAudioTaps&) = delete;

    void build(uint32_t streamIndex, std::function<void(Result)> completion) override;
    bool descendsFrom(int64_t pid, int64_t ancestor) override;

    struct Connection;

private:
    MainQueue& queue_;
    std::shared_ptr<Connection> connection_;
    AliveToken alive_;
    SerialWorker worker_;
};
