#pragma once

// The notes section: its identity; leaving the island writes the notes at once.

#include "Services/Island/FeatureModule.h"

class NotesModule final : public BasicFeatureModule {
public:
    NotesModule() : BasicFeatureModule({"notes", "Notes", "note.text", SectionSizeClass::large, true}) {}
    void setActive(bool active) override;
};
