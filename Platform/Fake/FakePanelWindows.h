#pragma once

// Panel windows for tests: remembers which windows were asked to float and the
// last shape given to each (its input area and the area shown beside it).

#include "Platform/PanelWindows.h"
#include "Platform/Subject.h"

#include <map>
#include <optional>
#include <vector>

class FakePanelWindows final : public PanelWindows {
public:
    bool keepAboveOnAllWorkspaces(WindowId window) override;
    void setShape(WindowId window, const std::vector<PixelRect>& input, const std::vector<PixelRect>& shown) override;
    bool focus(WindowId window) override;
    bool isCompositing() override { return compositing; }
    Publisher<std::monostate> compositingChanged() const override { return compositingChanges.publisher(); }

    // How often each window was asked to float.
    std::map<WindowId, int> floatRequests;
    // The last input shape of each window, and what is shown beside it; no entry before the first.
    std::map<WindowId, std::vector<PixelRect>> shapes;
    std::map<WindowId, std::vector<PixelRect>> shownBeside;
    int shapeCalls = 0;
    // What keepAboveOnAllWorkspaces and focus answer.
    bool available = true;
    // The windows given the focus, in order.
    std::vector<WindowId> focusRequests;
    // What isCompositing answers.
    bool compositing = true;
    // Sets what isCompositing answers and announces it, as a compositing manager starting or stopping does.
    void setCompositing(bool running);
    Subject<std::monostate> compositingChanges;

    // Whether the window's last shape takes input at (x, y).
    bool takesInput(WindowId window, int x, int y) const;
    // Whether the pixel (x, y) shows where no compositor runs: in the input
    // shape or in what is shown beside it.
    bool showsWithoutCompositor(WindowId window, int x, int y) const;
};
