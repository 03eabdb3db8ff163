#pragma once

// The coordinator of the island: the one object that owns its presentation
// state (IslandStateMachine), its window (an IslandHost), its view model and
// every input that can change them: pointer, clicks, scrolling, the Escape
// key, drags, screens, fullscreen windows, Korvid's other windows, sections,
// profiles, the live activities and the settings. Every change of the
// presentation goes through send(); the transition it answers morphs the
// outline, fades the content, updates the keyboard allowance and the section
// buttons, notifies the command surface's observer and writes a probe record.
//
// The application makes one controller after the other services started,
// start()s it and stop()s it at termination. Every callback it hands out
// (view actions, canvas callbacks, command hooks, monitors, observers,
// subscriptions and delayed work) holds a guard of its alive token and does
// nothing once it is gone. Main thread only; time and delayed work come from
// the main queue.
//
// Coordinates: the island's geometry is in points with the origin at the
// bottom left of the primary screen; the platform's pointer, screens and
// events are top-left and are converted on arrival (ScreenSpace).

#include "IslandCore/Island/FullscreenConcealGate.h"
#include "IslandCore/Island/HoverPending.h"
#include "IslandCore/Island/IslandEvent.h"
#include "IslandCore/Island/IslandStateMachine.h"
#include "IslandCore/Island/IslandTransition.h"
#include "IslandCore/Island/SatelliteReorder.h"
#include "IslandCore/Island/ScrollGestureRecognizer.h"
#include "IslandCore/Island/StickyHoverRegion.h"
#include "IslandCore/Island/WindowPlacement.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/DesktopActivity.h"
#include "Platform/EventMonitorEvent.h"
#include "Platform/MainQueue.h"
#include "Platform/OwnWindows.h"
#include "Platform/Pointer.h"
#include "Platform/Screens.h"
#include "Platform/WindowList.h"
#include "Platform/WorkItem.h"
#include "Services/Island/IslandHost.h"
#include "Services/Island/IslandProbe.h"
#include "Services/Island/IslandViewModel.h"
#include "Services/Shell/EventMonitors.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class DragTracker;
class FeatureRegistry;
class LiveActivityCenter;
class ProfileService;
class SettingsStore;
class SettingsWindowController;

class IslandController {
public:
    // The file shelf as the island uses it: told when a drag hovers the
    // island and when its section comes into view, and handed the drops.
    struct ShelfLink {
        std::function<void(bool targeted)> setDropTargeted;
        std::function<void()> didBecomeVisible;
        std::function<bool(const PasteboardContents&)> accept;
    };

    struct Backends {
        MainQueue& queue;
        Screens& screens;
        Pointer& pointer;
        WindowList& windows;
        DesktopActivity& desktop;
        EventMonitorBackend& monitors;
        // The wings the island shows and pages through.
        LiveActivityCenter& activities;
        // The profile in force (its sections) and the profile menu; started by start().
        ProfileService& profiles;
        // Tells a drag that starts now from a button held since before.
        DragTracker& drags;
        // The settings button and the profile menu's "Edit Profiles…".
        SettingsWindowController& settingsWindow;
        // Builds the window at start().
        IslandHostFactory makeHost;
        ShelfLink shelf;
        // The system's reduce-motion setting, read at each change; empty: off.
        std::function<bool()> reduceMotion;
        // Takes the Escape key from whichever window has the keyboard, without
        // moving the focus, for as long as the answer is active: its presses
        // run the callback (on the main queue). Empty: Escape reaches the
        // island only while the panel has the focus.
        std::function<Cancellable(std::function<void()> onPress)> holdEscape;
        // Korvid's other windows: while one of them has the keyboard, or a
        // dialog, menu or preview of ours is on screen, Escape is theirs. They
        // are placed clear of the island (start() gives them its clearance);
        // while one that found no room beside the open island is on screen,
        // the island makes way: it closes and comes back pinned on its section
        // once the last of them has gone, or, where even the closed island
        // leaves no room or a view of the open island waits for the window,
        // its panel leaves the screen as it is until then.
        OwnWindows& ownWindows;
    };

    // Scroll and timing constants.
    static constexpr double kHoverSlop = 6;
    static constexpr double kStickyHold = 1.2;
    static constexpr double kStickyRecheck = 1.25;
    // The distance a scroll gesture must cover: touchpad points count one
    // each; a wheel notch (a line) counts a whole gesture, since a mouse has
    // no shorter way to swipe, and fractions of a notch (a high-resolution
    // wheel, a touchpad without point deltas) count their share of it.
    static constexpr double kScrollThreshold = 40;
    static constexpr double kLineScrollFactor = kScrollThreshold;
    // Phase-less scroll events (a wheel's notches; a touchpad's events on
    // X11) closer together than this make one gesture, so a turn of the
    // wheel fires once, however many notches it has.
    static constexpr double kWheelGestureGap = 0.3;
    static constexpr std::uint32_t kEscapeKeyCode = 53;

    // Builds no window and installs nothing.
    IslandController(SettingsStore& settings, FeatureRegistry& registry, Backends backends, IslandProbe probe);
    ~IslandController();
    IslandController(const IslandController&) = delete;
    IslandController& operator=(const IslandController&) = delete;

    // Builds the window and wires every input. Called once.
    void start();
    // Removes the monitors and observers, stops the hover timer and
    // deactivates every section module. Called at termination.
    void stop();
    // Opens the island full and pinned on the section with keyboard focus;
    // nothing for a section not listed or while concealed.
    void present(const std::string& section);

    // The single path into the state machine.
    void send(const IslandEvent& event);

    // Read-only views for the application and tests.
    const IslandStateMachine& machine() const { return machine_; }
    IslandViewModel& model() { return model_; }
    IslandHost* host() { return host_.get(); }
    const std::optional<ScreenInfo>& currentScreen() const { return currentScreen_; }
    std::optional<HoverPending> hoverPending() const { return hoverPending_; }
    bool isConcealedForFullscreen() const { return concealedForFullscreen_; }
    // What the island does for Korvid's windows on screen.
    WindowPlacement::Island islandForWindows() const { return forWindows_; }
    const std::set<std::string>& activeModules() const { return activeModules_; }
    int64_t contentGeneration() const { return contentGeneration_; }
    const std::optional<std::vector<SatelliteButton>>& dragBaseline() const { return dragBaseline_; }
    const std::optional<std::string>& dragPreviewKey() const { return dragPreviewKey_; }

    // Satellite operations (the overlay's callbacks).
    void satelliteDragMoved(const std::string& id, Point location);
    void satelliteDropped(const std::string& id, Point location);
    // The arrangement a drop at the point would give; none without a host.
    std::optional<std::pair<std::vector<std::string>, SatelliteReorder::SideMap>> dropTarget(const std::string& id,
                                                                                             Point location) const;
    // The overlay's hit rectangles (overlay coordinates) and the satellites'
    // hover areas (screen coordinates).
    std::vector<Rect> satelliteHitRects() const;
    std::vector<Rect> satelliteScreenBounds() const;

private:
    struct CompactActivity {
        std::string id;
        double wingWidth = 0;
        friend bool operator==(const CompactActivity&, const CompactActivity&) = default;
    };

    // A callback that runs `body` on the controller while it exists.
    template <typename F>
    auto weakly(F body) {
        return [this, alive = alive_.guard(), body](auto&&... args) {
            if (alive) body(*this, std::forward<decltype(args)>(args)...);
        };
    }
    // The same for a callback that answers: `neutral` once the controller is gone.
    template <typename R, typename F>
    auto weaklyAnswering(R neutral, F body) {
        return [this, alive = alive_.guard(), neutral, body](auto&&... args) -> R {
            if (alive) return body(*this, std::forward<decltype(args)>(args)...);
            return neutral;
        };
    }

    // Event dispatch and presentation.
    void apply(IslandTransition transition, IslandPresentation previous);
    void showContent(IslandPresentation presentation);
    void after(double delay, int64_t generation, std::function<void(IslandController&)> body);
    void fadeContent(ContentFade fade, double opacity);
    void updateKeyAllowance();
    // Whether Escape is the island's: it is open and may take the keyboard,
    // no other window of ours has the keyboard, no dialog, menu or preview of
    // ours is on screen, and the user has not brought another application to
    // the front since the island opened (or was last pressed or presented).
    bool takesEscape() const;
    // Holds Escape exactly while takesEscape(), and lets it go at once when not.
    void updateEscapeHold();
    // The island is what the user faces: the application in front now is the
    // one Escape is taken from.
    void faceIsland();
    // Another application may have come to the front.
    void frontApplicationChanged();
    std::vector<Rect> hoverFootprint() const;
    void recordSettled();
    void trace(const IslandEvent& event, IslandPresentation from, IslandTransition transition);

    // Input.

    // What made the controller look at the pointer.
    enum class PointerCause {
        // The pointer moved (the global monitors' raw motion).
        motion,
        // Our windows reported pointer activity (a move, or an enter or leave
        // that a change of our own window, outline or input area causes as
        // well), or the island changed: it counts as movement only when the
        // pointer is elsewhere than at the last look.
        activity,
        // The re-check once the previous footprint stops counting after a
        // section change: the hold stood in for the pointer, so it may arm the
        // close timer.
        holdEnded,
    };
    void installMonitors();
    // Whether a local event was sent to the island panel.
    bool isPanelEvent(const EventMonitorEvent& event) const;
    // Re-evaluates the pointer. Only movement arms a hover timer (and the
    // re-check once a held footprint ends, the close timer): a look that
    // finds the pointer where it was (after the island changed, or for the
    // crossing events its own changes cause) updates where the panel takes
    // clicks and may cancel a timer, but opens and closes nothing.
    void pointerMoved(PointerCause cause = PointerCause::activity);
    bool pointerIsOnIsland();
    void scheduleHover(HoverPending kind, double delay);
    void cancelHover();
    void hoverFired(HoverPending kind);
    void clickedElsewhere();
    void handleScroll(const EventMonitorEvent& event);
    void islandClicked();
    void dragEnteredIsland();

    // Sections, profiles, activities, observers.
    void refreshSections();
    bool musicLeads() const;
    void subscribeBadges(const std::vector<std::string>& visible);
    void profileChanged();
    void showProfileMenu();
    void subscribeActivities();
    void updateCompactActivity();
    // The root view's room for the activity dots beside the compact right wing.
    void dotsRoomChanged(double room);
    void installObservers();
    void applySizeSettings();

    // Screens, fullscreen and Korvid's other windows.
    void relocate(bool force);
    void evaluateFullscreen();
    void scheduleFullscreenCheck();
    // Makes way for our windows, or comes back, as their state asks.
    void followOwnWindows();
    // The island as our windows keep clear of it; none before it is placed.
    std::optional<WindowPlacement::Clearance> clearance() const;
    // What the open island covers, its outline and the section buttons beside
    // it, and the closed island's outline: window-system coordinates (origin
    // at the top left).
    Rect openFootprint() const;
    Rect closedOutline() const;

    // Satellites.
    void updateSatellites();
    std::vector<SatelliteButton> satelliteButtons(const std::vector<std::string>& order,
                                                  const SatelliteReorder::SideMap& sides) const;
    Rect overlayIslandRect() const;

    // Helpers.
    bool islandIsOpen() const;
    bool reduceMotion() const;
    SectionSizeClass selectedSizeClass() const;
    double compactExtraWidth() const;
    Rect silhouetteOnScreen() const;
    Rect hoverRegion() const;
    Point pointerLocation() const;
    Point toIsland(Point topLeft) const;
    bool isListed(const std::string& id) const;

    SettingsStore& settings_;
    FeatureRegistry& registry_;
    Backends backends_;
    IslandViewModel model_;
    IslandStateMachine machine_{{}, IslandPresentation::compact};
    std::unique_ptr<IslandHost> host_;
    std::optional<ScreenInfo> currentScreen_;
    IslandProbe probe_;
    EventMonitors monitors_;
    Cancellables observers_;
    Cancellables cancellables_;
    std::optional<HoverPending> hoverPending_;
    WorkItem hoverTimer_;
    bool hoverTimerLive_ = false;
    int64_t contentGeneration_ = 0;
    ScrollGestureRecognizer scroll_{kScrollThreshold};
    // The last phase-less scroll event: when it was handled, and the window
    // system's time stamp on it (0: none).
    struct WheelMoment {
        Date handled;
        std::uint64_t stamp = 0;
    };
    std::optional<WheelMoment> lastWheelEvent_;
    bool concealedForFullscreen_ = false;
    FullscreenConcealGate fullscreenGate_{0.6};
    // What the island does for our windows on screen; whether its panel is
    // off the screen for them; and, while it is closed for them, the pinned
    // island it comes back to: its section and what it covers.
    WindowPlacement::Island forWindows_ = WindowPlacement::Island::stays;
    bool offScreen_ = false;
    struct MadeWay {
        std::string section;
        Rect open;
    };
    std::optional<MadeWay> madeWay_;
    std::set<std::string> activeModules_;
    std::optional<CompactActivity> compactActivity_;
    // Points added to each compact wing while the activity dots are shown
    // beside the right wing's content (the root view's dotsRoom).
    double dotsRoom_ = 0;
    Cancellables badgeCancellables_;
    std::optional<std::vector<SatelliteButton>> dragBaseline_;
    bool pressBeganOnIsland_ = false;
    StickyHoverRegion sticky_;
    bool scrollDrivesIsland_ = false;
    std::optional<WorkItem> stickyCheck_;
    std::optional<std::string> dragPreviewKey_;
    Cancellable escapeHold_;
    // The application in front (its process and window) when the user last
    // faced the island, and whether another one came to the front since.
    std::pair<std::optional<std::int32_t>, std::optional<WindowIdentity>> faced_;
    bool switchedAway_ = false;
    // Where the pointer was at the last look.
    std::optional<Point> lastLook_;

    // Whether the controller lives, as its callbacks see it; expired first when it goes.
    AliveToken alive_;
};
