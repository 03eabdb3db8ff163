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

std::optional<std::vector<WindowInfo>> WindowList::allWindows() {
    auto samples = windows();
    if (!samples) return std::nullopt;
    std::vector<WindowInfo> out;
    for (const WindowSample& sample : *samples) out.push_back(WindowInfo{sample, {}, {}, {}, {}, {}, true});
    return out;
}
