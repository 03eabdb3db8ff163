#include "Platform/Fake/FakePanelWindows.h"

bool FakePanelWindows::keepAboveOnAllWorkspaces(WindowId window) {
    ++floatRequests[window];
    return available;
}

void FakePanelWindows::setShape(WindowId window, const std::vector<PixelRect>& rects) {
    ++shapeCalls;
    shapes[window] = rects;
}

bool FakePanelWindows::focus(WindowId window) {
    focusRequests.push_back(window);
    return available;
}

bool FakePanelWindows::takesInput(WindowId window, int x, int y) const {
    const auto it = shapes.find(window);
    if (it == shapes.end()) return true;  // an unshaped window takes input everywhere
    for (const PixelRect& r : it->second)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}
