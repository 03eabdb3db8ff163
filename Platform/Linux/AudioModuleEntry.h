#pragma once

// What the audio module (libKorvidAudio.so, libpulse with its codecs, and
// KissFFT) exports: a table with the factories of the sound server's mirror
// and of the equalizer's taps.

#include "Platform/AppAudioTap.h"
#include "Platform/AudioHardware.h"
#include "Platform/Linux/ModuleEntryHeader.h"

#include <memory>
#include <string>

class MainQueue;

struct AudioModuleEntry {
    static constexpr int kVersion = 1;
    static constexpr const char* kEntryName = "korvidAudioModule";
    static constexpr const char* kFileName = "libKorvidAudio.so";

    ModuleEntryHeader header{kVersion, sizeof(AudioModuleEntry)};
    // `server` is a server address as libpulse takes it ("unix:/path"); empty
    // is the session's default server. Results come back on `queue`.
    std::unique_ptr<AudioHardware> (*audioHardware)(MainQueue& queue, const std::string& server) = nullptr;
    std::unique_ptr<AppAudioTaps> (*appAudioTaps)(MainQueue& queue, const std::string& server) = nullptr;
};
