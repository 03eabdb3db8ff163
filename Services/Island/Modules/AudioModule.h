#pragma once

#include "Services/Island/FeatureModule.h"

// The sound section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class AudioModule final : public BasicFeatureModule {
public:
    AudioModule() : BasicFeatureModule({"audio", "Sound", "speaker.wave.2.fill", SectionSizeClass::large, false}) {}
};
