#include "Platform/WindowList.h"

namespace {

class NoWindowList final : public WindowList {
public:
    std::optional<std::vector<WindowSample>> windows() override { return std::nullopt; }
};

}  // namespace

WindowList& WindowList::unavailable() {
    static NoWindowList none;
    return none;
}
