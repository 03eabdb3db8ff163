#pragma once

#include "Services/Island/FeatureModule.h"

// The notes section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class NotesModule final : public BasicFeatureModule {
public:
    NotesModule() : BasicFeatureModule({"notes", "Notes", "note.text", SectionSizeClass::large, true}) {}
};
