#pragma once

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/IslandPresentation.h"
#include "IslandCore/Island/IslandSizePreset.h"
#include "IslandCore/Island/NotchMetrics.h"
#include "IslandCore/Island/SatelliteLayout.h"
#include "IslandCore/Island/SectionSizeClass.h"

// Every size and corner radius of the island, in points, and the arithmetic
// that turns a presentation, the screen's notch metrics and the section's
// size class into the silhouette, the canvas that hosts it and the window frame.
struct IslandLayout {
    struct Radii {
        double top = 0;
        double bottom = 0;

        friend bool operator==(const Radii&, const Radii&) = default;
    };

    double expandedWidth = 440;
    double expandedContentHeight = 104;
    double fullWidth = 600;
    double fullContentHeight = 250;
    double regularWidth = 480;
    double regularContentHeight = 172;
    double wideContentHeight = 200;
    double widthScale = 1.0;
    double heightScale = 1.0;
    double compactTopRadius = 6;
    double openTopRadius = 14;
    double compactBottomRadius = 10;
    double expandedBottomRadius = 26;
    double fullBottomRadius = 32;
    double canvasMargin = 24;
    SatelliteLayout satellites;
    double pillOpenTopRadius = 20;

    // Sets the scales from a preset; the custom factors are read only for
    // custom, bounded to the custom range.
    void apply(IslandSizePreset preset, double customWidth, double customHeight);

    Size silhouetteSize(IslandPresentation presentation, const NotchMetrics& metrics, double compactExtraWidth,
                        SectionSizeClass sizeClass) const;

    Radii radii(IslandPresentation presentation, bool pill) const;

    // Holds the largest silhouette, the section buttons beside and below it, and a margin.
    Size canvasSize(const NotchMetrics& metrics) const;

    // The canvas centred on the notch and hung from the top of the screen,
    // aligned to device pixels (screen coordinates, origin at the bottom left).
    Rect windowFrame(const NotchMetrics& metrics) const;

    // The silhouette centred horizontally, topInset below the canvas's top
    // edge, aligned to device pixels (origin at the bottom left).
    static Rect silhouetteRect(Size size, Size canvas, double scale, double topInset);

    friend bool operator==(const IslandLayout&, const IslandLayout&) = default;
};
