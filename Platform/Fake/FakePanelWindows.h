#pragma once

// Panel windows for tests: remembers which windows were asked to float and the
// last shape given to each.

#include "Platform/PanelWindows.h"

#include <map>
#include <optional>
#include <vector>

class FakePanelWindows final : public PanelWindows {
public:
    bool keepAboveOnAllWorkspaces(WindowId window) override;
    void setShape(WindowId window, const std::vector<PixelRect>& rects) override;
    bool focus(WindowId window) override;
    bool isCompositing() override { return compositing; }

    // How often each window was asked to float.
    std::map<WindowId, int> floatRequests;
    // The last shape of each window; no entry before the first.
    std::map<WindowId, std::vector<PixelRect>> shapes;
    int shapeCalls = 0;
    // What keepAboveOnAllWorkspaces and focus answer.
    bool available = true;
    // The windows given the focus, in order.
    std::vector<WindowId> focusRequests;
    // What isCompositing answers.
    bool compositing = true;

    // Whether the window's last shape takes input at (x, y).
    bool takesInput(WindowId window, int x, int y) const;
};
