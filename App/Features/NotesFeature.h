#pragma once

// The notes section: the notes of notes.json (read now, written a moment
// after each change, when the section leaves the island and by flush()),
// exported through the desktop's save panel, and their views.
//
//   NotesFeature notes({mainQueue, filePanels});
//   notes.flush();   // first in the quit, before the island stops

#include "App/Features/Feature.h"
#include "Services/Notes/NotesService.h"

class FilePanels;
class MainQueue;

class NotesFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        FilePanels& panels;
    };

    explicit NotesFeature(Backends backends);
    NotesFeature(const NotesFeature&) = delete;
    NotesFeature& operator=(const NotesFeature&) = delete;

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;

    // Writes the notes now; false when the write failed (it is logged).
    bool flush() { return notes_.flush(); }

    NotesService& notes() { return notes_; }

private:
    NotesService notes_;
};
