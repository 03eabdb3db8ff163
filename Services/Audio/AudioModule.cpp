#include "Services/Audio/AudioModule.h"

#include "Services/Audio/AudioService.h"
#include "Services/Audio/MixerService.h"

AudioModule::AudioModule(std::function<void()> startServices)
    : BasicFeatureModule({"audio", "Sound", "speaker.wave.2.fill", SectionSizeClass::large, false}),
      startServices_(std::move(startServices)) {
    if (!startServices_)
        startServices_ = [] {
            AudioService::shared().start();
            MixerService::shared().start();
        };
}

void AudioModule::setActive(bool active) {
    if (active) startServices_();
}
