#include "App/Features/NotesFeature.h"

#include "Features/Notes/NotesSectionViews.h"
#include "Services/Notes/NotesModule.h"

NotesFeature::NotesFeature(Backends backends) : notes_(backends.queue, NotesService::defaultFile(), &backends.panels) {}

FeatureRegistry::ModuleRef NotesFeature::module() { return std::make_shared<NotesModule>(notes_); }

void NotesFeature::registerViews(FeatureRegistry& registry) { NotesSectionViews::registerViews(registry, notes_); }
