#pragma once

// The island's window as the island controller drives it: the panel, the
// canvas that draws the outline with the root view inside it, and the
// overlay of section buttons. The application's host is the Qt window
// (Island/QtIslandHost); tests use a recording one.
//
// Geometry is in points: the panel frame in screen coordinates and the
// silhouette in window coordinates, both with the origin at the bottom left;
// the overlay's hit rectangles in overlay coordinates (origin at the panel's
// top left, y down). Main thread only.

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/IslandActions.h"
#include "IslandCore/Island/IslandLayout.h"
#include "IslandCore/Island/IslandPresentation.h"
#include "IslandCore/Island/NotchMetrics.h"
#include "IslandCore/Island/SatelliteActions.h"
#include "IslandCore/Island/SectionSizeClass.h"
#include "Platform/PasteboardContents.h"
#include "Services/Island/IslandMenu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FeatureRegistry;
class IslandViewModel;

class IslandHost {
public:
    // What the canvas reports.
    struct Callbacks {
        // Every pointer enter, exit and move over the panel.
        std::function<void()> pointerActivity;
        // An outline change came to rest.
        std::function<void()> morphSettled;
        // A drag entered or left the canvas.
        std::function<void()> dragEntered;
        std::function<void()> dragExited;
    };

    virtual ~IslandHost() = default;

    // Sizes and radii; the controller applies the size preset to it.
    virtual IslandLayout& layout() = 0;
    // The size class of the section on show, read by the next reshape.
    virtual SectionSizeClass sizeClass() const = 0;
    virtual void setSizeClass(SectionSizeClass sizeClass) = 0;
    // Of the screen last placed on; none before the first placement.
    virtual const std::optional<NotchMetrics>& metrics() const = 0;
    // Zero before the first placement.
    virtual Rect silhouetteRect() const = 0;
    virtual Rect panelFrame() const = 0;

    // Places the panel over the notch of the screen with the outline of the
    // presentation, at once, and brings it to the front.
    virtual void place(const NotchMetrics& metrics, IslandPresentation presentation, double compactExtraWidth) = 0;
    // Moves the outline to that of the presentation; nothing before the first placement.
    virtual void reshape(IslandPresentation presentation, double compactExtraWidth, bool animated) = 0;
    // The bounding box of the outline on screen now (part way through a
    // morph), in window coordinates; none before the first outline.
    virtual std::optional<Rect> shownOutlineBounds() const = 0;

    virtual void setCallbacks(Callbacks callbacks) = 0;
    // Where the overlay takes the pointer.
    virtual void setOverlayHitRects(std::function<std::vector<Rect>()> provider) = 0;
    // Asks the provider again (the buttons moved, showed or hid).
    virtual void refreshOverlayHitRects() = 0;
    // What a drop on the canvas does; answers whether it was taken. Without
    // one (empty), the canvas refuses drops.
    virtual void setDropHandler(std::function<bool(const PasteboardContents&)> handler) = 0;

    // Whether the panel may take the keyboard focus.
    virtual bool allowsKey() const = 0;
    virtual void setAllowsKey(bool allows) = 0;
    virtual bool isKeyWindow() const = 0;
    // Brings the panel to the front and gives it the keyboard focus.
    virtual void orderFrontAndMakeKey() = 0;
    // Takes the panel off the screen and puts it back, showing what it showed:
    // the island makes way for a window of Korvid's without a change of its
    // presentation. Placing it meanwhile leaves it off the screen.
    virtual void setShown(bool shown) = 0;
    // Clicks pass through the whole panel while true.
    virtual bool ignoresMouseEvents() const = 0;
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    // The panel's native window id, as event monitors report it.
    virtual std::uint64_t windowID() const = 0;

    // Shows the menu at the pointer. The chosen entry's action runs after the
    // menu has closed; a host may return before that (the Qt host returns at
    // once: its menu runs no event loop of its own and holds the island open
    // itself while it is up).
    virtual void popUpMenu(const IslandMenu& menu) = 0;
};

// Builds the root view over the model, the registry and the actions, the
// satellite overlay over the model and its actions, and the host of both.
using IslandHostFactory = std::function<std::unique_ptr<IslandHost>(
    IslandViewModel& model, FeatureRegistry& registry, IslandActions actions, SatelliteActions satellites)>;
