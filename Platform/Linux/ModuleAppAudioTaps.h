#pragma once

// AppAudioTaps of the audio module (PulseAudioAppAudioTaps in
// libKorvidAudio.so), loaded and made at the first tap. When the module
// cannot be loaded (logged once, see BackendModule) every build completes on
// the main queue with "create tap: " and the module's failure. Whether a
// process descends from another is read from /proc without the module. Main
// queue only.

#include "Platform/AliveToken.h"
#include "Platform/AppAudioTap.h"
#include "Platform/Linux/ModuleAudioHardware.h"

#include <memory>
#include <string>

class MainQueue;

class ModuleAppAudioTaps final : public AppAudioTaps {
public:
    using Module = ModuleAudioHardware::Module;

    // `server` as libpulse takes it ("unix:/path"); empty is the session's default server.
    explicit ModuleAppAudioTaps(MainQueue& queue, Module& module = ModuleAudioHardware::programModule(),
                                std::string server = {});
    ~ModuleAppAudioTaps() override;
    ModuleAppAudioTaps(const ModuleAppAudioTaps&) = delete;
    ModuleAppAudioTaps& operator=(const ModuleAppAudioTaps&) = delete;

    void build(uint32_t streamIndex, std::function<void(Result)> completion) override;
    bool descendsFrom(int64_t pid, int64_t ancestor) override;

    // Whether the module was asked for (so it was loaded or tried).
    bool opened() const { return opened_; }

private:
    MainQueue& queue_;
    Module& module_;
    const std::string server_;
    bool opened_ = false;
    std::unique_ptr<AppAudioTaps> taps_;
    AliveToken alive_;
};
