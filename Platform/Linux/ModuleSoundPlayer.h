#pragma once

// SoundPlayer of the sound module (CanberraSoundPlayer in libKorvidSounds.so),
// loaded and made at the first sound with a known name. When the module cannot
// be loaded (logged once, see BackendModule) nothing plays, as without a sound
// server. Safe from any thread.

#include "Platform/Linux/BackendModule.h"
#include "Platform/Linux/SoundModuleEntry.h"
#include "Platform/SoundPlayer.h"

#include <memory>
#include <mutex>

class ModuleSoundPlayer final : public SoundPlayer {
public:
    using Module = LoadableModule<SoundModuleEntry>;

    // The sound module of the running program.
    static Module& programModule();

    explicit ModuleSoundPlayer(Module& module = programModule());
    ModuleSoundPlayer(const ModuleSoundPlayer&) = delete;
    ModuleSoundPlayer& operator=(const ModuleSoundPlayer&) = delete;

    void play(std::string_view name) override;

private:
    Module& module_;
    std::once_flag made_;
    std::unique_ptr<SoundPlayer> player_;
};
