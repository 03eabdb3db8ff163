#pragma once

// The floating shelf: a small panel above other windows, summoned by resting
// the pointer in the hot corner (0.15 s), by shaking a drag from side to
// side, by hovering the optional peek handle, or by the hot keys; it hides
// 0.4 s after the pointer leaves it (10 points of tolerance) unless the left
// button is held or a close blocker is in force.
//
// Pointer and screen frames arrive in top-left coordinates and are turned
// into the island's bottom-left ones once, for the hot-zone rules; window
// frames go out in top-left coordinates again. Main thread only.

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Shelf/DwellTracker.h"
#include "IslandCore/Shelf/ShakeDetector.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/EventMonitorEvent.h"
#include "Platform/WorkItem.h"
#include "Platform/Screens.h"
#include "Services/Shell/EventMonitors.h"

#include <optional>
#include <vector>

class DragTracker;
class IslandInteraction;
class MainQueue;
class Pointer;
class SettingsStore;
class ShelfPanelWindow;
class ShelfService;

class ShelfPanelController {
public:
    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        ShelfService& shelf;
        Pointer& pointer;
        Screens& screens;
        EventMonitorBackend& monitors;
        // Whether a real drag (not a mere press-and-move) is running.
        DragTracker& dragTracker;
        IslandInteraction& interaction;
        ShelfPanelWindow& window;
    };

    static constexpr Size kPanelSize{420, 190};
    static constexpr double kPanelMargin = 8;
    static constexpr Size kPeekSize{34, 34};
    static constexpr double kPeekMargin = 4;
    static constexpr double kLeaveTolerance = 10;
    static constexpr double kPeekTolerance = 2;
    static constexpr double kHideDelay = 0.4;
    static constexpr double kDwell = 0.15;

    explicit ShelfPanelController(Backends backends);
    ~ShelfPanelController();
    ShelfPanelController(const ShelfPanelController&) = delete;
    ShelfPanelController& operator=(const ShelfPanelController&) = delete;

    // Builds the panel, installs the pointer monitors and watches the
    // settings and the shelf; later calls do nothing.
    void start();
    bool isStarted() const { return started_; }
    // Shows the panel centred on the pointer, kept inside that screen's visible frame.
    void showAtCursor();
    void hide();
    bool isVisible() const { return visible_; }
    // The panel's frame while shown (top-left coordinates).
    std::optional<Rect> panelFrame() const { return visible_ ? std::optional<Rect>(frame_) : std::nullopt; }
    std::optional<Rect> peekFrame() const { return peekFrame_; }

    // Handles one monitored pointer event, or (none) looks at the pointer again.
    void pointer(const std::optional<EventMonitorEvent>& event);

private:
    void show(const Rect& frame);
    void updatePeek();
    void checkHotZone(Point mouse, Date now);
    std::optional<ScreenInfo> screenAt(Point mouse) const;
    std::optional<ScreenInfo> targetScreen() const;
    // A panel of `size` in a corner of the screen's visible frame, in top-left coordinates.
    Rect cornerFrame(const ScreenInfo& screen, Size size, double margin) const;
    bool keepsPanel(Point mouse) const;
    void delayedHide();

    Backends backends_;
    AliveToken alive_;
    EventMonitors monitors_;
    std::vector<Cancellable> subscriptions_;
    bool started_ = false;
    bool visible_ = false;
    // The left button, from the monitored presses and releases.
    bool leftDown_ = false;
    Rect frame_;
    std::optional<Rect> peekFrame_;
    DwellTracker dwell_{kDwell};
    WorkItem dwellCheck_;
    ShakeDetector shake_{28, 0.7, 4};
    std::optional<WorkItem> hideWork_;
};
