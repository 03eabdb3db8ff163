#include "Platform/WindowList.h"

std::optional<std::vector<WindowInfo>> WindowList::allWindows() {
    auto samples = windows();
    if (!samples) return std::nullopt;
    std::vector<WindowInfo> out;
    for (const WindowSample& sample : *samples) out.push_back(WindowInfo{sample, {}, {}, {}, {}, {}, true});
    return out;
}
