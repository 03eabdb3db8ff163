#pragma once

// One running shelf action: its id, the action's title and its progress.
// Cancelling a job sets the progress's cancel flag, which the action's work
// checks; the job ends when that work returns or fails.

#include "Services/Shelf/ShelfJobProgress.h"

#include "IslandCore/Foundation/UUID.h"

#include <memory>
#include <string>

struct ShelfJob {
    UUID id;
    std::string title;
    std::shared_ptr<ShelfJobProgress> progress = std::make_shared<ShelfJobProgress>();

    void cancel() const { progress->cancel(); }

    friend bool operator==(const ShelfJob& a, const ShelfJob& b) {
        return a.id == b.id && a.title == b.title && a.progress == b.progress;
    }
};
