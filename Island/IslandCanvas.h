#pragma once

// The island panel's content: back to front, the black body cut to the island
// outline with the hosted content (the root view) inside it and clipped to the
// outline, the rim trim, and the overlay of views that may sit outside the
// outline (PassthroughOverlay).
//
// The outline is a path in window coordinates with the origin at the bottom
// left. morph() moves it to a new path, with the design tokens' spring or,
// with reduced motion, a short ease; the steps run on the main queue. A morph
// that interrupts another starts from the outline on screen, and the
// interrupted one never reports that it settled.
//
// The canvas is also where files are dropped onto the island: the island
// controller sets the drop callbacks it inherits from DropTargetView.

#include "UI/Components/DropTargetView.h"
#include "Island/IslandTrimLayer.h"
#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/OutlineMorph.h"
#include "Platform/Cancellable.h"

#include <QPainterPath>

#include <functional>
#include <memory>
#include <optional>

class MainQueue;
class PassthroughOverlay;

class IslandCanvas : public DropTargetView {
    Q_OBJECT

public:
    IslandCanvas(QWidget* content, QWidget* overlay, MainQueue& queue, QWidget* parent = nullptr);
    ~IslandCanvas() override;

    void morph(const Path& path, bool animated, bool reduceMotion);

    // Every pointer enter, exit and move over the panel.
    std::function<void()> onPointerActivity;
    // A morph came to rest (at once for a change without animation).
    std::function<void()> onMorphSettled;
    // The outline on screen changed (every frame of a morph).
    std::function<void()> onOutlineChanged;

    // The path last asked for, none before the first morph.
    const std::optional<Path>& outline() const { return model_; }
    // The outline on screen now: part way through a running morph, else the path asked for.
    std::optional<Path> shownOutline() const;
    // The shown outline in the canvas's top-left coordinates (empty before the first morph).
    const QPainterPath& shownPath() const { return shownPath_; }
    bool isMorphing() const { return running_.has_value(); }

    IslandTrimLayer& trim() { return trim_; }
    PassthroughOverlay& overlay() { return *overlay_; }
    QWidget& content() { return *content_; }

    // Gives every layer the canvas's size now, also while the canvas is hidden.
    void layoutLayers();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Body;
    class TrimView;

    void step();
    void outlineChanged();

    MainQueue& queue_;
    IslandTrimLayer trim_;
    Body* body_;
    QWidget* content_;
    TrimView* trimView_;
    PassthroughOverlay* overlay_;

    std::optional<Path> model_;
    std::optional<OutlineMorph> running_;
    Cancellable ticker_;
    QPainterPath shownPath_;
};
