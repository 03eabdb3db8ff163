#pragma once

// The decisions of the screen side of region watches, on plain values: which
// window a watch belongs to, which pixels of it a sample captures, how large
// the scaled pixel buffer is, and which windows the editor offers.

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Watch/RegionWatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A window as the watches see it.
struct WatchWindow {
    struct Application {
        std::string bundleID;  // desktop-file id
        std::string name;
        friend bool operator==(const Application&, const Application&) = default;
    };

    std::uint32_t windowID = 0;
    std::optional<std::string> title;  // absent counts as ""
    Rect frame;  // points; only the size is used for capture
    std::int64_t layer = 0;
    std::optional<Application> application;

    friend bool operator==(const WatchWindow&, const WatchWindow&) = default;
};

namespace WatchWindowSupport {

// The window of `watch` among `windows` (in the system's order), in three
// passes: the stored window id of the same application (a window of another
// application that got the id later is not it; a watch without an
// application takes the id alone), then the same application with the same
// title, then the same application with a title beginning with the first 12
// characters of the stored one. Titles compare under canonical equivalence.
std::optional<std::size_t> match(const std::vector<WatchWindow>& windows, const RegionWatch& watch);

struct CaptureGeometry {
    Rect source;  // points from the window's top-left corner, snapped to whole pixels
    int64_t pixelWidth = 0;
    int64_t pixelHeight = 0;
};

// The pixels of `region` (fractions) in a window of `frameSize` points at
// `scale` pixels per point: sides of 4 points or less become 4; the
// rectangle is then kept inside the window (a region reaching past an edge
// is cut there; one fully outside is moved in) and no larger than it. None
// for non-finite values, a window without area, or a scale that is not
// positive.
std::optional<CaptureGeometry> captureGeometry(Size frameSize, Rect region, double scale);

// The size of a picture scaled down (never up) to at most `maxWidth` pixels
// wide; each side at least 1.
std::pair<int, int> scaledSize(int width, int height, int maxWidth);

// The windows the editor offers: normal layer, larger than 80 × 60 points,
// not of `ownBundleID`, titled; stably sorted by application name (scalar
// order after composition; no application sorts as "").
std::vector<WatchWindow> pickable(const std::vector<WatchWindow>& windows, const std::string& ownBundleID);

// Canonical composition (NFC) of a UTF-8 text.
std::string composed(std::string_view text);

}  // namespace WatchWindowSupport
