#pragma once

// The sound section: the device service and the per-app mixer over the
// sound server the application picked, started when the section first joins
// the island; at quit the mixer gives back the app volumes it changed.
//
//   AudioFeature audio({audioHardware, mainQueue, defaults, workspace});

#include "App/Features/Feature.h"
#include "Services/Audio/AudioService.h"
#include "Services/Audio/MixerService.h"

#include <filesystem>

class AudioHardware;
class MainQueue;
class UserDefaults;
class Workspace;

class AudioFeature final : public Feature {
public:
    struct Backends {
        AudioHardware& hardware;
        MainQueue& queue;
        UserDefaults& defaults;
        Workspace& workspace;
        // Where the mixer keeps the volumes it must give back.
        std::filesystem::path supportFolder;
    };

    // How long the quit waits for the sound server to take the app volumes back.
    static constexpr double kQuitFlushSeconds = 0.25;

    explicit AudioFeature(Backends backends);

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;
    void stop() override;

    AudioService& audio() { return audio_; }
    MixerService& mixer() { return mixer_; }

private:
    AudioService audio_;
    MixerService mixer_;
    bool started_ = false;
};
