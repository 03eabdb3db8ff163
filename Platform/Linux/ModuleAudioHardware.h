#pragma once

// AudioHardware of the audio module (PulseAudioHardware in libKorvidAudio.so),
// loaded and connected a moment after the start rather than during it.
//
// Until the module is opened the mirror is empty and unavailable, as the
// backend's own mirror is before its first connection; observers are kept
// and, once it is opened, see every change of the backend's mirror. The first
// observe() has it opened `openDelay` seconds after the proxy was made (on
// the next turn of the main queue when that time has passed; the time is the
// main queue's timer, so a step of the wall clock changes nothing); a write
// opens it at once. A flush before the opening has nothing to wait for.
//
// When the module cannot be loaded (logged once, see BackendModule) the
// mirror stays unavailable and every write completes with kNoConnection, as
// with a backend that reaches no server. Main queue only.

#include "Platform/AliveToken.h"
#include "Platform/AudioHardware.h"
#include "Platform/Linux/AudioModuleEntry.h"
#include "Platform/Linux/BackendModule.h"
#include "Platform/SubscriberList.h"
#include "Platform/WorkItem.h"

#include <memory>
#include <string>

class MainQueue;

class ModuleAudioHardware final : public AudioHardware {
public:
    using Module = LoadableModule<AudioModuleEntry>;

    // The audio module of the running program.
    static Module& programModule();

    // Long enough for the island's window and first frames to be done on a
    // busy machine (the module maps a dozen libraries and starts a thread),
    // short enough that the microphone's use and the sound section's devices
    // are known before anyone can reach them; before the calendar's settle
    // delay (3 s), so that the two loads do not fall in one turn.
    static constexpr double kOpenDelay = 2.5;

    // `server` as libpulse takes it ("unix:/path"); empty is the session's default server.
    explicit ModuleAudioHardware(MainQueue& queue, Module& module = programModule(), std::string server = {},
                                 double openDelay = kOpenDelay);
    ~ModuleAudioHardware() override;
    ModuleAudioHardware(const ModuleAudioHardware&) = delete;
    ModuleAudioHardware& operator=(const ModuleAudioHardware&) = delete;

    const AudioHardwareState& state() const override;
    Cancellable observe(std::function<void()> changed) override;

    void setDefaultSink(const std::string& name, Completion done) override;
    void setDefaultSource(const std::string& name, Completion done) override;
    void setSinkVolume(const std::string& name, const ChannelVolumes::Volumes& volumes, Completion done) override;
    void setSinkMute(const std::string& name, bool muted, Completion done) override;
    void setStreamVolume(uint32_t index, const ChannelVolumes::Volumes& volumes, Completion done) override;
    void setStreamMute(uint32_t index, bool muted, Completion done) override;
    bool flush(double seconds) override;

    bool measuresLevels() const override;
    void attachMeter(uint32_t stream, std::shared_ptr<TapGain> gain) override;
    void detachMeter(uint32_t stream) override;

    // Whether the module was asked for (so it was loaded or tried).
    bool opened() const { return opened_; }

private:
    // The backend, loading the module and making it at the first call;
    // nullptr when the module is unavailable.
    AudioHardware* open();
    void unavailable(Completion done);

    MainQueue& queue_;
    Module& module_;
    const std::string server_;
    bool observed_ = false;
    bool delayPassed_ = false;
    bool opened_ = false;
    WorkItem delay_;
    const AudioHardwareState unavailableState_;
    std::shared_ptr<SubscriberList<int>> observers_ = std::make_shared<SubscriberList<int>>();
    std::unique_ptr<AudioHardware> backend_;
    Cancellable forwarding_;
    AliveToken alive_;
};
