// The one exported function of libKorvidAudio.so: the table that
// BackendModule looks up after loading the module.

#include "Platform/Linux/AudioModuleEntry.h"
#include "Platform/Linux/Modules/PulseAudioAppAudioTaps.h"
#include "Platform/Linux/Modules/PulseAudioHardware.h"

namespace {

const AudioModuleEntry kEntry{
    .header = {AudioModuleEntry::kVersion, sizeof(AudioModuleEntry), &ModuleLog::connect},
    .audioHardware = [](MainQueue& queue, const std::string& server) -> std::unique_ptr<AudioHardware> {
        return std::make_unique<PulseAudioHardware>(queue, server);
    },
    .appAudioTaps = [](MainQueue& queue, const std::string& server) -> std::unique_ptr<AppAudioTaps> {
        return std::make_unique<PulseAudioAppAudioTaps>(queue, server);
    },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const AudioModuleEntry* korvidAudioModule() { return &kEntry; }
