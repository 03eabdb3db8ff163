#include "Services/Audio/AudioService.h"

#include "IslandCore/Audio/AudioSupport.h"
#include "IslandCore/Audio/ChannelVolumes.h"
#include "Platform/Log.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename T>
void publishIfChanged(Published<T>& property, T value) {
    if (!(property.value() == value)) property.set(std::move(value));
}

void logSwitchFailure(int error) {
    if (error != 0) Log::app().error("Set default audio device failed: %d", -error);
}

}  // namespace

AudioService::AudioService(AudioHardware& hardware, std::string locale)
    : hardware_(hardware), locale_(std::move(locale)) {}

void AudioService::start() {
    if (listening_) return;
    listening_ = true;
    observation_ = hardware_.observe([this] { reload(); });
    reload();
}

void AudioService::reload() {
    const AudioHardwareState& state = hardware_.state();
    std::vector<AudioDeviceInfo> outs, ins;
    const auto listed = [](const AudioDeviceState& d) {
        return !d.description.empty() && !d.description.starts_with(kHiddenPrefix);
    };
    for (const auto& sink : state.sinks) {
        if (!listed(sink)) continue;
        const auto transport = AudioSupport::transport(AudioSupport::transportCode({sink.properties, sink.activePort}));
        outs.emplace_back(ids_.id(AudioDeviceIds::Kind::sink, sink.name), sink.description, transport, true, false);
    }
    for (const auto& source : state.sources) {
        if (source.isMonitor || !listed(source)) continue;
        const auto transport =
            AudioSupport::transport(AudioSupport::transportCode({source.properties, source.activePort}));
        ins.emplace_back(ids_.id(AudioDeviceIds::Kind::source, source.name), source.description, transport, false,
                         true);
    }
    publishIfChanged(outputs, AudioSupport::sorted(std::move(outs), locale_));
    publishIfChanged(inputs, AudioSupport::sorted(std::move(ins), locale_));
    const uint32_t out = state.sink(state.defaultSink) ? ids_.id(AudioDeviceIds::Kind::sink, state.defaultSink) : 0;
    const uint32_t in =
        state.source(state.defaultSource) ? ids_.id(AudioDeviceIds::Kind::source, state.defaultSource) : 0;
    publishIfChanged(defaultOutput, out);
    publishIfChanged(defaultInput, in);
    readVolume();
}

const AudioDeviceState* AudioService::defaultSink() const {
    const AudioHardwareState& state = hardware_.state();
    return state.sink(state.defaultSink);
}

void AudioService::readVolume() {
    const AudioDeviceState* sink = defaultSink();
    // Without a default output the last volume stays on screen.
    if (sink) publishIfChanged(volume, ChannelVolumes::level(sink->volumes));
    publishIfChanged(canSetVolume, sink != nullptr);
    publishIfChanged(muted, sink != nullptr && sink->muted);
}

void AudioService::setVolume(double value) {
    if (std::isnan(value)) value = 0;
    const float clamped = static_cast<float>(std::clamp(value, 0.0, 1.0));
    if (const AudioDeviceState* sink = defaultSink()) {
        auto volumes = sink->volumes.empty() ? ChannelVolumes::Volumes{0, 0} : sink->volumes;
        hardware_.setSinkVolume(sink->name, ChannelVolumes::scaled(volumes, ChannelVolumes::fromLevel(clamped)),
                                nullptr);
        if (muted.value() && clamped > 0) hardware_.setSinkMute(sink->name, false, nullptr);
    }
    volume.set(static_cast<double>(clamped));
    if (muted.value() && clamped > 0) muted.set(false);
}

void AudioService::setMuted(bool flag) {
    if (const AudioDeviceState* sink = defaultSink()) hardware_.setSinkMute(sink->name, flag, nullptr);
    muted.set(flag);
}

void AudioService::setDefaultOutput(uint32_t id) {
    const auto device = ids_.lookup(id);
    if (!device || device->first != AudioDeviceIds::Kind::sink) return logSwitchFailure(AudioHardware::kNoEntity);
    hardware_.setDefaultSink(device->second, logSwitchFailure);
}

void AudioService::setDefaultInput(uint32_t id) {
    const auto device = ids_.lookup(id);
    if (!device || device->first != AudioDeviceIds::Kind::source) return logSwitchFailure(AudioHardware::kNoEntity);
    hardware_.setDefaultSource(device->second, logSwitchFailure);
}
