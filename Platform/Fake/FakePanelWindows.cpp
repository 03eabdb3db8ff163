#include "Platform/Fake/FakePanelWindows.h"

bool FakePanelWindows::keepAboveOnAllWorkspaces(WindowId window) {
    ++floatRequests[window];
    return available;
}

void FakePanelWindows::setShape(WindowId window, const std::vector<PixelRect>& input,
                                const std::vector<PixelRect>& shown) {
    ++shapeCalls;
    shapes[window] = input;
    shownBeside[window] = shown;
}

void FakePanelWindows::setCompositing(bool running) {
    compositing = running;
    compositingChanges.send(std::monostate{});
}

bool FakePanelWindows::focus(WindowId window) {
    focusRequests.push_back(window);
    return available;
}

namespace {

bool covers(const std::vector<PanelWindows::PixelRect>& rects, int x, int y) {
    for (const PanelWindows::PixelRect& r : rects)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}

}  // namespace

bool FakePanelWindows::takesInput(WindowId window, int x, int y) const {
    const auto it = shapes.find(window);
    if (it == shapes.end()) return true;  // an unshaped window takes input everywhere
    return covers(it->second, x, y);
}

bool FakePanelWindows::showsWithoutCompositor(WindowId window, int x, int y) const {
    if (takesInput(window, x, y)) return true;
    const auto it = shownBeside.find(window);
    return it != shownBeside.end() && covers(it->second, x, y);
}
