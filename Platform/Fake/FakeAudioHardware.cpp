#include "Platform/Fake/FakeAudioHardware.h"

FakeAudioHardware::FakeAudioHardware(MainQueue& queue) : queue_(queue) {}

Cancellable FakeAudioHardware::observe(std::function<void()> changed) {
    return observers_->add([changed = std::move(changed)](const int&) { changed(); });
}

void FakeAudioHardware::setState(AudioHardwareState state) {
    auto observers = observers_;
    queue_.post([this, observers, state = std::move(state)]() mutable {
        state_ = std::move(state);
        observers->send(0);
    });
}

void FakeAudioHardware::update(const std::function<void(AudioHardwareState&)>& edit) {
    // Edits the mirror as it will be once every earlier change has landed.
    queue_.post([this, edit] {
        edit(state_);
        observers_->send(0);
    });
}

int FakeAudioHardware::refusal(const std::string& what, const std::string& target) const {
    if (const auto it = refusals_.find(what + ":" + target); it != refusals_.end()) return it->second;
    if (const auto it = refusals_.find(what); it != refusals_.end()) return it->second;
    return 0;
}

void FakeAudioHardware::finish(const Completion& done, int error, bool changed) {
    queue_.post([this, done, error, changed] {
        if (done) done(error);
        if (changed) observers_->send(0);
    });
}

void FakeAudioHardware::setDefaultSink(const std::string& name, Completion done) {
    writes_.push_back({"defaultSink", name, {}, false});
    int error = refusal("defaultSink", name);
    if (!error && !state_.sink(name)) error = kNoEntity;
    if (!error) {
        // The server reports the new default a moment later, like a real one.
        update([name](AudioHardwareState& s) { s.defaultSink = name; });
    }
    finish(done, error, false);
}

void FakeAudioHardware::setDefaultSource(const std::string& name, Completion done) {
    writes_.push_back({"defaultSource", name, {}, false});
    int error = refusal("defaultSource", name);
    if (!error && !state_.source(name)) error = kNoEntity;
    if (!error) update([name](AudioHardwareState& s) { s.defaultSource = name; });
    finish(done, error, false);
}

void FakeAudioHardware::setSinkVolume(const std::string& name, const ChannelVolumes::Volumes& volumes,
                                      Completion done) {
    writes_.push_back({"sinkVolume", name, volumes, false});
    int error = refusal("sinkVolume", name);
    if (!error && !state_.sink(name)) error = kNoEntity;
    if (!error)
        update([name, volumes](AudioHardwareState& s) {
            for (auto& sink : s.sinks)
                if (sink.name == name) sink.volumes = volumes;
        });
    finish(done, error, false);
}

void FakeAudioHardware::setSinkMute(const std::string& name, bool muted, Completion done) {
    writes_.push_back({"sinkMute", name, {}, muted});
    int error = refusal("sinkMute", name);
    if (!error && !state_.sink(name)) error = kNoEntity;
    if (!error)
        update([name, muted](AudioHardwareState& s) {
            for (auto& sink : s.sinks)
                if (sink.name == name) sink.muted = muted;
        });
    finish(done, error, false);
}

void FakeAudioHardware::setStreamVolume(uint32_t index, const ChannelVolumes::Volumes& volumes, Completion done) {
    const std::string target = std::to_string(index);
    writes_.push_back({"streamVolume", target, volumes, false});
    int error = refusal("streamVolume", target);
    if (!error && !state_.stream(index)) error = kNoEntity;
    if (!error)
        update([index, volumes](AudioHardwareState& s) {
            for (auto& stream : s.streams)
                if (stream.index == index) stream.volumes = volumes;
        });
    finish(done, error, false);
}

void FakeAudioHardware::setStreamMute(uint32_t index, bool muted, Completion done) {
    const std::string target = std::to_string(index);
    writes_.push_back({"streamMute", target, {}, muted});
    int error = refusal("streamMute", target);
    if (!error && !state_.stream(index)) error = kNoEntity;
    if (!error)
        update([index, muted](AudioHardwareState& s) {
            for (auto& stream : s.streams)
                if (stream.index == index) stream.muted = muted;
        });
    finish(done, error, false);
}

std::shared_ptr<TapGain> FakeAudioHardware::meter(uint32_t stream) const {
    const auto it = meters_.find(stream);
    return it == meters_.end() ? nullptr : it->second;
}

void FakeAudioHardware::deliver(uint32_t stream, const std::vector<TapRenderer::RawBuffer>& inputs,
                                const std::vector<TapRenderer::RawBuffer>& outputs) {
    const auto gain = meter(stream);
    if (!gain) return;
    auto& renderer = renderers_[stream];
    if (!renderer) renderer = std::make_unique<TapRenderer>();
    renderer->process(inputs.data(), inputs.size(), outputs.data(), outputs.size(), *gain);
}
