#include "Services/Audio/AppVolumeTap.h"

#include <algorithm>

std::string AppVolumeTap::Failure::text() const { return step + " failed (" + std::to_string(status) + ")"; }

AppVolumeTap::AppVolumeTap(AudioHardware& hardware, std::vector<uint32_t> processes, std::string outputUID, float gain)
    : hardware_(hardware),
      processes_(std::move(processes)),
      outputUID_(std::move(outputUID)),
      gain_(std::make_shared<TapGain>(gain)) {}

AppVolumeTap::~AppVolumeTap() { stop(); }

namespace {
ChannelVolumes::Volumes volumesFor(const AudioHardware& hardware, uint32_t index, uint32_t volume) {
    const AudioStreamState* stream = hardware.state().stream(index);
    const size_t channels = stream && !stream->volumes.empty() ? stream->volumes.size() : 2;
    return ChannelVolumes::Volumes(channels, volume);
}
}  // namespace

bool AppVolumeTap::wrote(const Value& value) const {
    return std::find(written_.begin(), written_.end(), value) != written_.end();
}

void AppVolumeTap::build(Value value, std::function<void(std::optional<Failure>)> built) {
    value_ = value;
    written_.push_back(value);
    struct Progress {
        size_t waiting = 0;
        std::optional<Failure> failure;
        std::function<void(std::optional<Failure>)> built;
    };
    auto progress = std::make_shared<Progress>();
    progress->waiting = processes_.size() * 2;
    progress->built = std::move(built);
    auto alive = alive_.guard();
    auto answer = [progress, alive](int error) {
        if (error != 0 && error != AudioHardware::kNoEntity && !progress->failure)
            progress->failure = Failure{"set stream volume", -error};
        if (--progress->waiting == 0 && alive && progress->built) progress->built(progress->failure);
    };
    if (processes_.empty()) {
        if (progress->built) progress->built(std::nullopt);
        return;
    }
    for (uint32_t index : processes_) {
        hardware_.setStreamVolume(index, volumesFor(hardware_, index, value.volume), answer);
        hardware_.setStreamMute(index, value.muted, answer);
    }
    if (hardware_.measuresLevels() && !metered_) {
        for (uint32_t index : processes_) hardware_.attachMeter(index, gain_);
        metered_ = true;
    }
}

void AppVolumeTap::retune(Value value, float gain) {
    gain_->target.store(gain);
    if (value == value_ || alive_.expired()) return;
    const Value before = value_;
    value_ = value;
    written_.push_back(value);
    for (uint32_t index : processes_) {
        if (value.volume != before.volume)
            hardware_.setStreamVolume(index, volumesFor(hardware_, index, value.volume), nullptr);
        if (value.muted != before.muted) hardware_.setStreamMute(index, value.muted, nullptr);
    }
}

void AppVolumeTap::stop() {
    if (alive_.expired()) return;
    alive_.expire();
    if (metered_)
        for (uint32_t index : processes_) hardware_.detachMeter(index);
    metered_ = false;
}
