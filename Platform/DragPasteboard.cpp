#include "Platform/DragPasteboard.h"

#include <atomic>

namespace {

class NoDragPasteboard final : public DragPasteboard {
public:
    std::int64_t changeCount() const override { return 0; }
};

std::atomic<DragPasteboard*> gShared{nullptr};

}  // namespace

DragPasteboard& DragPasteboard::shared() {
    static NoDragPasteboard none;
    DragPasteboard* pasteboard = gShared.load();
    return pasteboard ? *pasteboard : none;
}

DragPasteboard* DragPasteboard::setShared(DragPasteboard* pasteboard) { return gShared.exchange(pasteboard); }
