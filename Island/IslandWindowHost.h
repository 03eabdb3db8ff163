#pragma once

// Owns the island's panel and turns the screen's notch metrics, the layout,
// the presentation and the section's size class into the window frame, the
// silhouette rectangle and the outline.
//
// The window is placed once per screen (place) and is always as large as the
// largest island plus the section buttons around it, so opening, closing or
// switching sections never moves or resizes it: only the outline morphs
// (reshape). Outside the outline and the overlay's round buttons (the circle
// inside each of its hit rectangles), the pointer passes through the window to
// what lies below, and the event monitors count it as elsewhere. Without a
// compositing manager the window shows only that area and the badges on the
// buttons, and the rim trim, which grows outside the outline, is left out;
// both follow a compositing manager that starts or stops while the island
// shows, whatever it is doing.
//
// Geometry is in points; frames are in screen coordinates and the silhouette in
// window coordinates, both with the origin at the bottom left.

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/IslandLayout.h"
#include "IslandCore/Island/IslandPresentation.h"
#include "IslandCore/Island/NotchMetrics.h"
#include "IslandCore/Island/SectionSizeClass.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/PanelWindows.h"

#include <QPainterPath>
#include <QRectF>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IslandCanvas;
class IslandPanel;
class MainQueue;
class QWidget;
class SettingsStore;
struct TrimPalette;

class IslandWindowHost {
public:
    // `rootView` is drawn inside the outline; `overlay` over the whole window
    // (either may be null). The panel stays hidden until the first place().
    IslandWindowHost(QWidget* rootView, QWidget* overlay, PanelWindows& windows, MainQueue& queue,
                     const SettingsStore& settings);
    ~IslandWindowHost();
    IslandWindowHost(const IslandWindowHost&) = delete;
    IslandWindowHost& operator=(const IslandWindowHost&) = delete;

    // Sizes and radii; the user's size preset is applied to it before placing.
    IslandLayout layout;
    // Size class of the section on show, read by the next reshape.
    SectionSizeClass sizeClass = SectionSizeClass::regular;
    // The desktop's wish for reduced motion, asked at each reshape; empty: off.
    // With it, shape changes use a short ease instead of the spring and the
    // trim appears without animation.
    std::function<bool()> reduceMotion;

    // Places the window over the notch of the screen and draws the outline of
    // `presentation` at once. Moving to another screen hides the window until
    // the next turn of the main queue, so it is never seen jumping.
    void place(const NotchMetrics& metrics, IslandPresentation presentation, double compactExtraWidth);

    // Takes the window off the screen (hidden, showing what it showed) and
    // puts it back; place() leaves a window that is off the screen there.
    void setShown(bool shown);

    // Moves the outline to that of `presentation` (compactExtraWidth: the room
    // of the compact wings beside the notch). Does nothing before the first place().
    void reshape(IslandPresentation presentation, double compactExtraWidth, bool animated);

    // The overlay's hit rectangles in window coordinates (origin bottom left).
    void setOverlayHitRects(std::function<std::vector<Rect>()> provider);
    // Asks the provider again (after the overlay's buttons moved).
    void refreshOverlayHitRects();
    // What the overlay draws beside its hit rectangles that takes no clicks
    // (the badges on the section buttons): closed shapes in window
    // coordinates, origin at the top left. The overlay draws them whole, and
    // without a compositor the window shows them as well as the outline and
    // the buttons.
    void setOverlayShownArea(std::function<std::vector<QPainterPath>()> provider);
    // Takes the outline, the overlay's hit rectangles and its shown area as they are now.
    void refreshShape() { refreshOverlayHitRects(); }

    const std::optional<NotchMetrics>& metrics() const { return metrics_; }
    // Zero until the first place().
    const Rect& silhouetteRect() const { return silhouetteRect_; }
    const Rect& windowFrame() const { return frame_; }

    IslandPanel& panel() { return *panel_; }
    IslandCanvas& canvas() { return *canvas_; }

    // The trim key of a decoration: style, full flag, rectangle and palette.
    static std::string trimKey(const std::string& style, bool full, const Rect& rect, const TrimPalette& palette);

private:
    void updateTrim(IslandPresentation presentation, const Path& path, double radius, bool animated);
    // Shows or leaves out the trim of the outline last asked for once a
    // compositing manager started or stopped.
    void followCompositor();
    void updateShape();
    // Gives the trim the room of the overlay's buttons and what they show round them, to leave clear.
    void keepTrimClear();
    // Where the panel takes pointer input, at `scale` pixels per point, from the window's top left.
    QRegion inputRegion(double scale) const;
    // What the overlay shows beside it, at `scale` pixels per point.
    QRegion shownRegion(double scale) const;

    PanelWindows& windows_;
    MainQueue& queue_;
    const SettingsStore& settings_;
    std::unique_ptr<IslandPanel> panel_;
    IslandCanvas* canvas_;
    std::optional<NotchMetrics> metrics_;
    Rect frame_;
    Rect silhouetteRect_;
    std::function<std::vector<QPainterPath>()> overlayShown_;
    std::vector<PanelWindows::PixelRect> shape_;
    std::vector<PanelWindows::PixelRect> shown_;
    bool shaped_ = false;
    // Whether the window may be on screen (setShown).
    bool onScreen_ = true;
    // The presentation, outline and bottom radius of the last reshape.
    IslandPresentation presentation_ = IslandPresentation::compact;
    Path outline_;
    double bottomRadius_ = 0;
    // Expires with the host; delayed work checks it.
    AliveToken alive_;
    Cancellable compositorWatch_;
};
