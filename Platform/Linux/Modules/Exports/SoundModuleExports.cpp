// The one exported function of libKorvidSounds.so: the table that
// BackendModule looks up after loading the module.

#include "Platform/Linux/Modules/CanberraSoundPlayer.h"
#include "Platform/Linux/SoundModuleEntry.h"

namespace {

const SoundModuleEntry kEntry{
    .header = {SoundModuleEntry::kVersion, sizeof(SoundModuleEntry), &ModuleLog::connect},
    .soundPlayer = []() -> std::unique_ptr<SoundPlayer> { return std::make_unique<CanberraSoundPlayer>(); },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const SoundModuleEntry* korvidSoundModule() { return &kEntry; }
