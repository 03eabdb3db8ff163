#include "Platform/DragPasteboard.h"

namespace {

class NoDragPasteboard final : public DragPasteboard {
public:
    std::int64_t changeCount() const override { return 0; }
};

}  // namespace

DragPasteboard& DragPasteboard::unavailable() {
    static NoDragPasteboard none;
    return none;
}
