#pragma once

// The notes section: its identity; leaving the island writes the notes at
// once. The standard module (made without a service) writes nothing.

#include "Services/Island/FeatureModule.h"

class NotesService;

class NotesModule final : public BasicFeatureModule {
public:
    NotesModule() : NotesModule(nullptr) {}
    explicit NotesModule(NotesService& service) : NotesModule(&service) {}
    void setActive(bool active) override;

private:
    explicit NotesModule(NotesService* service)
        : BasicFeatureModule({"notes", "Notes", "note.text", SectionSizeClass::large, true}), service_(service) {}

    NotesService* service_;
};
