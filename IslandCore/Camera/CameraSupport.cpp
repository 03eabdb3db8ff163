#include "IslandCore/Camera/CameraSupport.h"

#include <algorithm>
#include <cmath>

namespace CameraSupport {

namespace {

bool usable(const VideoFormat& format) { return format.width > 0 && format.height > 0; }

bool fitsMedium(const VideoFormat& format) { return format.width <= kMediumWidth && format.height <= kMediumHeight; }

int64_t area(const VideoFormat& format) { return format.width * format.height; }

bool positiveFinite(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

std::optional<size_t> mediumFormat(const std::vector<VideoFormat>& formats) {
    std::optional<size_t> best;
    // Ranks two usable formats: true when `a` is the better medium picture.
    const auto better = [](const VideoFormat& a, const VideoFormat& b) {
        if (fitsMedium(a) != fitsMedium(b)) return fitsMedium(a);
        if (area(a) != area(b)) return fitsMedium(a) ? area(a) > area(b) : area(a) < area(b);
        return a.maxFrameRate > b.maxFrameRate;
    };
    for (size_t i = 0; i < formats.size(); ++i) {
        if (!usable(formats[i])) continue;
        if (!best || better(formats[i], formats[*best])) best = i;
    }
    return best;
}

Rect aspectFillSource(Size picture, Size frame) {
    if (!positiveFinite(picture.width) || !positiveFinite(picture.height) || !positiveFinite(frame.width) ||
        !positiveFinite(frame.height))
        return Rect::null();
    const double scale = std::max(frame.width / picture.width, frame.height / picture.height);
    const double width = std::min(picture.width, frame.width / scale);
    const double height = std::min(picture.height, frame.height / scale);
    return Rect((picture.width - width) / 2, (picture.height - height) / 2, width, height);
}

}  // namespace CameraSupport
