#pragma once

// A sound server for tests. The test sets the whole mirror with setState()
// (observers run on the queue, as with a real server); writes are recorded,
// applied to the mirror like a server would (and announced on the queue),
// or refused with a scripted error. Tapped streams can be fed synthetic
// buffers through the real tap callback (deliver()).

#include "IslandCore/Audio/TapRenderer.h"
#include "Platform/AudioHardware.h"
#include "Platform/MainQueue.h"
#include "Platform/SubscriberList.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeAudioHardware final : public AudioHardware {
public:
    struct Write {
        std::string what;  // "defaultSink", "defaultSource", "sinkVolume", "sinkMute", "streamVolume", "streamMute"
        std::string target;  // device name or stream index
        ChannelVolumes::Volumes volumes;
        bool flag = false;
        friend bool operator==(const Write&, const Write&) = default;
    };

    explicit FakeAudioHardware(MainQueue& queue);

    const AudioHardwareState& state() const override { return state_; }
    Cancellable observe(std::function<void()> changed) override;

    void setDefaultSink(const std::string& name, Completion done) override;
    void setDefaultSource(const std::string& name, Completion done) override;
    void setSinkVolume(const std::string& name, const ChannelVolumes::Volumes& volumes, Completion done) override;
    void setSinkMute(const std::string& name, bool muted, Completion done) override;
    void setStreamVolume(uint32_t index, const ChannelVolumes::Volumes& volumes, Completion done) override;
    void setStreamMute(uint32_t index, bool muted, Completion done) override;
    bool flush(double) override { return flushConfirms; }

    bool measuresLevels() const override { return measuresLevels_; }
    void attachMeter(uint32_t stream, std::shared_ptr<TapGain> gain) override { meters_[stream] = std::move(gain); }
    void detachMeter(uint32_t stream) override { meters_.erase(stream); }

    // --- scripting ---
    // Replaces the mirror; observers run on the queue.
    void setState(AudioHardwareState state);
    // Edits a copy of the mirror and sets it.
    void update(const std::function<void(AudioHardwareState&)>& edit);
    // Writes to this target ("defaultSink", "streamVolume:<index>", …) fail with `error` until cleared.
    void refuse(const std::string& what, int error) { refusals_[what] = error; }
    void clearRefusals() { refusals_.clear(); }
    void setMeasuresLevels(bool measures) { measuresLevels_ = measures; }
    // What flush() answers: false stands for a server that did not confirm the writes in time.
    bool flushConfirms = true;

    const std::vector<Write>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }
    bool hasMeter(uint32_t stream) const { return meters_.count(stream) > 0; }
    std::shared_ptr<TapGain> meter(uint32_t stream) const;

    // Runs the tap callback of the stream's meter over the given buffers (no meter: nothing).
    void deliver(uint32_t stream, const std::vector<TapRenderer::RawBuffer>& inputs,
                 const std::vector<TapRenderer::RawBuffer>& outputs);

private:
    int refusal(const std::string& what, const std::string& target) const;
    void finish(const Completion& done, int error, bool changed);

    MainQueue& queue_;
    AudioHardwareState state_;
    std::shared_ptr<SubscriberList<int>> observers_ = std::make_shared<SubscriberList<int>>();
    std::vector<Write> writes_;
    std::map<std::string, int> refusals_;
    bool measuresLevels_ = true;
    std::map<uint32_t, std::shared_ptr<TapGain>> meters_;
    std::map<uint32_t, std::unique_ptr<TapRenderer>> renderers_;
};
