#pragma once

// The screen side of region watches: the desktop's windows as the watches
// see them (each with its application), the pixels of a rectangle of one
// window, and the text in a picture. Called from the watch worker thread.
//
// PlatformWatchScreen puts it together from the platform's WindowList,
// WindowCapture, TextRecognizer and Workspace (the application identity).

#include "IslandCore/Watch/WatchWindowSupport.h"
#include "Platform/RasterImage.h"

#include <optional>
#include <string>
#include <vector>

class WatchScreen {
public:
    virtual ~WatchScreen() = default;

    // Every application window but Korvid's own, off screen too when
    // `offScreenToo`, in the window system's order; none when the list
    // cannot be read.
    virtual std::optional<std::vector<WatchWindow>> windows(bool offScreenToo) = 0;

    // Pixels per point of a window.
    virtual double scale(const WatchWindow& window) = 0;

    // The RGBA pixels of `pixels` (in the window's pixels); none when the
    // window cannot be captured (gone, minimised, no capture on this desktop).
    virtual std::optional<RasterImage> capture(const WatchWindow& window, const Rect& pixels) = 0;

    // The lines of text in the picture joined by "\n"; "" for none.
    virtual std::string recognizeText(const RasterImage& image) = 0;
};
