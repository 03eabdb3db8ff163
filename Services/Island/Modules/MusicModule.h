#pragma once

#include "Services/Island/FeatureModule.h"

// The music section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class MusicModule final : public BasicFeatureModule {
public:
    MusicModule() : BasicFeatureModule({"music", "Music", "music.note", SectionSizeClass::regular, false}) {}
};
