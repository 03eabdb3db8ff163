#pragma once

// The system's drag-and-drop pasteboard, seen only through its change count:
// the count changes whenever some application puts content on it to start a
// drag.

#include <cstdint>

class DragPasteboard {
public:
    virtual ~DragPasteboard() = default;
    virtual std::int64_t changeCount() const = 0;
};
