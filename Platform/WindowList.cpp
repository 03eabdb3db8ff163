#include "Platform/WindowList.h"

#include <atomic>

namespace {

class NoWindowList final : public WindowList {
public:
    std::optional<std::vector<WindowSample>> windows() override { return std::nullopt; }
};

std::atomic<WindowList*> gShared{nullptr};

}  // namespace

WindowList& WindowList::shared() {
    static NoWindowList none;
    WindowList* list = gShared.load();
    return list ? *list : none;
}

WindowList* WindowList::setShared(WindowList* list) { return gShared.exchange(list); }
