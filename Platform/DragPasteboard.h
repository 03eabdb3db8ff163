#pragma once

// The system's drag-and-drop pasteboard, seen only through its change count:
// the count changes whenever some application puts content on it to start a
// drag.

#include <cstdint>

class DragPasteboard {
public:
    virtual ~DragPasteboard() = default;
    virtual std::int64_t changeCount() const = 0;

    // The pasteboard the application chose at start-up; one whose count never
    // changes until then.
    static DragPasteboard& shared();
    static DragPasteboard* setShared(DragPasteboard* pasteboard);
};
