#pragma once

// An island window host for tests: it computes the frame and the silhouette
// the way the real window does (from the layout, the notch metrics and the
// size class), records every call, and lets the test pick entries of the
// menus it is asked to show.

#include "IslandCore/Island/IslandLayout.h"
#include "Services/Island/IslandHost.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class RecordingIslandHost final : public IslandHost {
public:
    struct Reshape {
        IslandPresentation presentation;
        double compactExtraWidth;
        bool animated;
        SectionSizeClass sizeClass;
    };
    struct Placement {
        NotchMetrics metrics;
        IslandPresentation presentation;
        double compactExtraWidth;
    };

    explicit RecordingIslandHost(IslandViewModel& viewModel, IslandActions islandActions,
                                 SatelliteActions satelliteActions)
        : model(viewModel), actions(std::move(islandActions)), satellites(std::move(satelliteActions)) {}

    IslandLayout& layout() override { return layout_; }
    SectionSizeClass sizeClass() const override { return sizeClass_; }
    void setSizeClass(SectionSizeClass sizeClass) override { sizeClass_ = sizeClass; }
    const std::optional<NotchMetrics>& metrics() const override { return metrics_; }
    Rect silhouetteRect() const override { return silhouette_; }
    Rect panelFrame() const override { return frame_; }

    void place(const NotchMetrics& metrics, IslandPresentation presentation, double compactExtraWidth) override {
        placements.push_back({metrics, presentation, compactExtraWidth});
        frame_ = layout_.windowFrame(metrics);
        metrics_ = metrics;
        shape(presentation, compactExtraWidth);
    }
    void reshape(IslandPresentation presentation, double compactExtraWidth, bool animated) override {
        if (!metrics_) return;
        reshapes.push_back({presentation, compactExtraWidth, animated, sizeClass_});
        shape(presentation, compactExtraWidth);
    }
    std::optional<Rect> shownOutlineBounds() const override { return outline_; }

    void setCallbacks(Callbacks c) override { callbacks = std::move(c); }
    void setOverlayHitRects(std::function<std::vector<Rect>()> provider) override { hitRects = std::move(provider); }
    void refreshOverlayHitRects() override { ++hitRectRefreshes; }
    void setDropHandler(std::function<bool(const PasteboardContents&)> handler) override {
        dropHandler = std::move(handler);
    }

    bool allowsKey() const override { return allowsKey_; }
    // As a window system would, losing the right to the keyboard does not take it away.
    void setAllowsKey(bool allows) override { allowsKey_ = allows; }
    bool isKeyWindow() const override { return isKey; }
    void orderFrontAndMakeKey() override {
        ++frontRequests;
        if (allowsKey_) isKey = true;
    }
    void setShown(bool isShown) override { shown = isShown; }
    bool ignoresMouseEvents() const override { return ignores_; }
    void setIgnoresMouseEvents(bool ignores) override {
        ignores_ = ignores;
        ++ignoreWrites;
    }
    std::uint64_t windowID() const override { return kWindowID; }

    void popUpMenu(const IslandMenu& menu) override {
        menus.push_back(menu);
        if (onMenu) onMenu(menu);
    }

    static constexpr std::uint64_t kWindowID = 0x4200001;

    IslandViewModel& model;
    IslandActions actions;
    SatelliteActions satellites;
    Callbacks callbacks;
    std::function<std::vector<Rect>()> hitRects;
    std::vector<Placement> placements;
    std::vector<Reshape> reshapes;
    std::vector<IslandMenu> menus;
    // Runs while a menu is up (the test picks an entry, looks at the blockers).
    std::function<void(const IslandMenu&)> onMenu;
    std::function<bool(const PasteboardContents&)> dropHandler;
    bool isKey = false;
    // Whether the panel is on screen (setShown).
    bool shown = true;
    int frontRequests = 0;
    int ignoreWrites = 0;
    int hitRectRefreshes = 0;

private:
    void shape(IslandPresentation presentation, double compactExtraWidth) {
        const Size size = layout_.silhouetteSize(presentation, *metrics_, compactExtraWidth, sizeClass_);
        silhouette_ = IslandLayout::silhouetteRect(size, frame_.size, metrics_->backingScale, metrics_->topInset);
        outline_ = silhouette_;
    }

    IslandLayout layout_;
    SectionSizeClass sizeClass_ = SectionSizeClass::regular;
    std::optional<NotchMetrics> metrics_;
    Rect frame_;
    Rect silhouette_;
    std::optional<Rect> outline_;
    bool allowsKey_ = false;
    bool ignores_ = true;
};
