#pragma once

// The island controller's window host on the desktop: the IslandWindowHost
// (panel, canvas and outline) with the root view drawn inside the outline
// and the satellite buttons in its overlay.
//
// Clicks outside the outline and the overlay's buttons always pass through
// the panel by its input shape, so ignoring the mouse is only remembered
// here: taking the whole panel out of the input shape would also hide it
// where no compositor runs, and a click that follows a move at once would
// be lost while the shape catches up.

#include "Island/IslandWindowHost.h"
#include "Services/Island/IslandHost.h"

#include <memory>

class IslandRootView;
class IslandSpace;
class LiveActivityCenter;
class MainQueue;
class PanelWindows;
class SatelliteButtonsView;
class SettingsStore;

class QtIslandHost final : public IslandHost {
public:
    // `space` is where place() puts the panel; it outlives the host.
    QtIslandHost(IslandViewModel& model, FeatureRegistry& registry, LiveActivityCenter& activities,
                 IslandActions actions, SatelliteActions satellites, PanelWindows& windows, MainQueue& queue,
                 const SettingsStore& settings, IslandSpace& space, std::function<bool()> reduceMotion);
    ~QtIslandHost() override;

    IslandLayout& layout() override { return window_->layout; }
    SectionSizeClass sizeClass() const override { return window_->sizeClass; }
    void setSizeClass(SectionSizeClass sizeClass) override { window_->sizeClass = sizeClass; }
    const std::optional<NotchMetrics>& metrics() const override { return window_->metrics(); }
    Rect silhouetteRect() const override { return window_->silhouetteRect(); }
    Rect panelFrame() const override { return window_->windowFrame(); }

    void place(const NotchMetrics& metrics, IslandPresentation presentation, double compactExtraWidth) override;
    void reshape(IslandPresentation presentation, double compactExtraWidth, bool animated) override;
    std::optional<Rect> shownOutlineBounds() const override;

    void setCallbacks(Callbacks callbacks) override;
    void setOverlayHitRects(std::function<std::vector<Rect>()> provider) override;
    void refreshOverlayHitRects() override;
    void setDropHandler(std::function<bool(const PasteboardContents&)> handler) override;

    bool allowsKey() const override;
    void setAllowsKey(bool allows) override;
    bool isKeyWindow() const override;
    void orderFrontAndMakeKey() override;
    void setShown(bool shown) override;
    bool ignoresMouseEvents() const override { return ignoresMouse_; }
    void setIgnoresMouseEvents(bool ignores) override { ignoresMouse_ = ignores; }
    std::uint64_t windowID() const override;

    void popUpMenu(const IslandMenu& menu) override;

    IslandWindowHost& window() { return *window_; }
    IslandRootView& rootView() { return *root_; }
    SatelliteButtonsView& satellites() { return *satellites_; }

    // The factory the controller is given: hosts made over these.
    static IslandHostFactory factory(LiveActivityCenter& activities, PanelWindows& windows, MainQueue& queue,
                                     const SettingsStore& settings, IslandSpace& space,
                                     std::function<bool()> reduceMotion);

private:
    IslandRootView* root_;
    SatelliteButtonsView* satellites_;
    std::unique_ptr<IslandWindowHost> window_;
    IslandSpace& space_;
    bool ignoresMouse_ = true;
};
