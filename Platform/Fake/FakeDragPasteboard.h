#pragma once

// A drag pasteboard whose change count tests set by hand.

#include "Platform/DragPasteboard.h"

class FakeDragPasteboard final : public DragPasteboard {
public:
    std::int64_t changeCount() const override { return count_; }
    // As another application starting a drag would.
    void beginDrag() { ++count_; }
    void setChangeCount(std::int64_t count) { count_ = count; }

private:
    std::int64_t count_ = 0;
};
