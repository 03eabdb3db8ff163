#pragma once

// The decoration that grows along the rim of the open island: vines with
// leaves and flowers, sparkles, or a neon line round the outline. The geometry
// (TrimLayout) and colours (TrimPalette) come from the trim logic; this turns
// them into eight merged shapes (vine, leaves, three petal tones, hearts,
// sparkles, neon) and animates their entrance on the main queue's clock:
// vines and neon draw themselves along their length, then the other shapes
// fade in one after another (TrimTimeline).
//
// Shapes are rebuilt only when the key of the decoration changes, or when the
// areas it leaves clear (the section buttons beside the island) change, which
// leaves its entrance where it is. Coordinates are those of the island window
// with the origin at the bottom left; paint() takes a painter already turned
// into those coordinates.

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Foundation/HSB.h"
#include "IslandCore/Island/IslandTrimStyle.h"
#include "IslandCore/Island/TrimLayout.h"
#include "IslandCore/Island/TrimPalette.h"
#include "Platform/Cancellable.h"

#include <QColor>
#include <QPainterPath>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class MainQueue;
class QPainter;
class SettingsStore;

class IslandTrimLayer {
public:
    // The merged shapes, one per kind.
    struct Shapes {
        QPainterPath vine;  // stroked
        QPainterPath leaves;
        std::array<QPainterPath, 3> petals;
        QPainterPath hearts;
        QPainterPath sparkles;
        QPainterPath neon;  // stroked
        // The polylines behind vine and neon, for drawing them part way.
        std::vector<std::vector<Point>> vineLines;
        std::vector<std::vector<Point>> neonLines;
    };

    struct Colors {
        QColor vine, leaf, heart, sparkle, neon;
        std::array<QColor, 3> petals;
    };

    explicit IslandTrimLayer(MainQueue& queue);

    // The palette of a style: the colour the user chose for it, the accent
    // colour, and the artwork colour of the music playing (when known).
    static TrimPalette palette(IslandTrimStyle style, const SettingsStore& settings,
                               const std::optional<HSB>& artwork = std::nullopt);
    // A colour as hue, saturation and brightness of its RGB form (the system
    // orange for an invalid colour); the hue wraps into [0, 1), alpha is 1.
    static HSB hsb(const QColor& color);

    // Shows a decoration. The same key as the one shown does nothing; an empty
    // layout hides at once. With `animated` the entrance starts `delay` seconds
    // from now; without it everything is drawn at once.
    void show(const TrimLayout& layout, const std::string& key, const Path& outline, const TrimPalette& palette,
              bool animated, double delay);
    // Hides what is shown, fading over 0.12 s when animated. Nothing shown: nothing happens.
    void hide(bool animated);
    // The areas the decoration leaves clear (TrimSupport::leavingClear), now
    // and for every later show(); a change rebuilds what is shown at once.
    void setClearAreas(std::vector<Rect> areas);
    const std::vector<Rect>& clearAreas() const { return clearAreas_; }

    void paint(QPainter& painter) const;

    // Called whenever what paint() draws has changed (a new frame, a new decoration).
    std::function<void()> onChange;

    const std::optional<std::string>& shownKey() const { return shownKey_; }
    // How many times the shapes were built.
    int64_t buildCount() const { return buildCount_; }
    const Shapes& shapes() const { return shapes_; }
    const Colors& colors() const { return colors_; }
    // At the queue's current time: the layer's opacity, the drawn fraction of
    // the lines, and the opacity of bloom layer `index` (0 leaves … 5 sparkles).
    double opacity() const;
    double grown() const;
    double bloomed(int index) const;
    bool isAnimating() const { return ticker_.isActive(); }

    static constexpr double hideSeconds = 0.12;

private:
    void build(const TrimLayout& layout, const Path& outline);
    void apply(const TrimPalette& palette);
    void clearAnimations();
    void runFrames(double until);
    double elapsed() const;

    MainQueue& queue_;
    std::optional<std::string> shownKey_;
    // What show() was last given, for a rebuild with other clear areas.
    TrimLayout layout_;
    Path outline_;
    std::vector<Rect> clearAreas_;
    Shapes shapes_;
    Colors colors_;
    int64_t buildCount_ = 0;

    double opacity_ = 0;
    // The entrance: start time (seconds of the queue's clock) and delay; none
    // when the decoration is drawn complete.
    std::optional<double> entranceStart_;
    double entranceDelay_ = 0;
    // A fade-out in progress: its start time.
    std::optional<double> fadeStart_;
    Cancellable ticker_;
};
