#include "Services/Audio/AudioModule.h"

AudioModule::AudioModule(std::function<void()> startServices)
    : BasicFeatureModule({"audio", "Sound", "speaker.wave.2.fill", SectionSizeClass::large, false}),
      startServices_(std::move(startServices)) {}

void AudioModule::setActive(bool active) {
    if (active && startServices_) startServices_();
}
