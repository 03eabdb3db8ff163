#pragma once

// What the sound module (libKorvidSounds.so, libcanberra) exports: a table
// with the factory of its player.

#include "Platform/Linux/ModuleEntryHeader.h"
#include "Platform/SoundPlayer.h"

#include <memory>

struct SoundModuleEntry {
    static constexpr int kVersion = 1;
    static constexpr const char* kEntryName = "korvidSoundModule";
    static constexpr const char* kFileName = "libKorvidSounds.so";

    ModuleEntryHeader header{kVersion, sizeof(SoundModuleEntry)};
    std::unique_ptr<SoundPlayer> (*soundPlayer)() = nullptr;
};
