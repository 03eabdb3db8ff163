#pragma once

// The volume of one application on the sound server: the mixer sets every
// stream (sink input) of the application to the level's volume, muted while
// the application is muted. Building sends the writes and reports once every
// stream has answered; a stream that vanished meanwhile is no failure, any
// other refusal is ("set stream volume failed (-<server error>)").
//
// `gain` is the tap callback's shared gain: where the backend measures
// levels it is attached to each stream, so silence can be noticed.

#include "IslandCore/Audio/ChannelVolumes.h"
#include "IslandCore/Audio/TapGain.h"
#include "Platform/AliveToken.h"
#include "Platform/AudioHardware.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AppVolumeTap {
public:
    struct Failure {
        std::string step;
        int32_t status = 0;
        std::string text() const;  // "<step> failed (<status>)"
    };

    // What the mixer sets on a stream.
    struct Value {
        uint32_t volume = ChannelVolumes::kNorm;
        bool muted = false;
        friend bool operator==(const Value&, const Value&) = default;
    };

    AppVolumeTap(AudioHardware& hardware, std::vector<uint32_t> processes, std::string outputUID, float gain);
    ~AppVolumeTap();
    AppVolumeTap(const AppVolumeTap&) = delete;
    AppVolumeTap& operator=(const AppVolumeTap&) = delete;

    const std::vector<uint32_t>& processes() const { return processes_; }
    const std::string& outputUID() const { return outputUID_; }
    const std::shared_ptr<TapGain>& gain() const { return gain_; }
    const Value& value() const { return value_; }
    // Whether this tap ever set `value` (the mirror may lag behind its last write).
    bool wrote(const Value& value) const;

    // Sets every stream to `value`; `built` runs on the main queue once all
    // answered, with the first failure if any (not after stop()).
    void build(Value value, std::function<void(std::optional<Failure>)> built);
    // Sets the streams to a new value (the tap's gain target follows `gain`).
    void retune(Value value, float gain);
    // Stops measuring and ignores answers still to come; safe to call twice.
    void stop();
    bool stopped() const { return alive_.expired(); }

private:
    AudioHardware& hardware_;
    std::vector<uint32_t> processes_;
    std::string outputUID_;
    std::shared_ptr<TapGain> gain_;
    Value value_;
    std::vector<Value> written_;
    AliveToken alive_;
    bool metered_ = false;
};
