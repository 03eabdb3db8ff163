#pragma once

// Live capture of one application's sound for the equalizer: a tap reads one
// playing stream (a sink input) from its sink's monitor, without changing
// what the user hears, and keeps analysing it into a LevelBox on the sound
// server's thread until it is stopped.
//
// Backends: PulseAudioAppAudioTaps (libpulse), which the application reaches
// through ModuleAppAudioTaps (the module libKorvidAudio.so), FakeAppAudioTaps
// in tests. Main thread only, but for the building, which runs on a worker
// and completes on the main queue.

#include "IslandCore/Music/LevelBox.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

class AppAudioTap {
public:
    virtual ~AppAudioTap() = default;
    // Ends the capture; the box is no longer written. Stopping twice is harmless.
    virtual void stop() = 0;
    virtual LevelBox& box() = 0;
    // Whether the capture ended on its own (the sound server dropped it: the
    // stream went away or moved); the box is no longer written then either.
    // Any thread.
    virtual bool failed() const = 0;
};

class AppAudioTaps {
public:
    // A tap, or why it could not be made ("create tap: …").
    using Result = std::variant<std::unique_ptr<AppAudioTap>, std::string>;

    virtual ~AppAudioTaps() = default;

    // Starts building a tap on the stream `streamIndex`; `completion` runs on
    // the main queue with the result (never while the taps object is gone).
    virtual void build(uint32_t streamIndex, std::function<void(Result)> completion) = 0;
    // Whether process `pid` is `ancestor` or one of its descendants.
    virtual bool descendsFrom(int64_t pid, int64_t ancestor) = 0;
};
