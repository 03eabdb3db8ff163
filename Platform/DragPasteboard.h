#pragma once

// The system's drag-and-drop pasteboard, seen only through its change count:
// the count changes whenever some application puts content on it to start a
// drag.

#include "Platform/SharedInstance.h"

#include <cstdint>

class DragPasteboard : public SharedInstance<DragPasteboard> {
public:
    virtual ~DragPasteboard() = default;
    virtual std::int64_t changeCount() const = 0;

    // shared() is the pasteboard App/ installed; while there is none, this
    // one, whose count never changes.
    static DragPasteboard& unavailable();
};
