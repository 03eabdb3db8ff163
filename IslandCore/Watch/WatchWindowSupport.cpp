#include "IslandCore/Watch/WatchWindowSupport.h"

#include "IslandCore/Watch/WatchRegex.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace WatchWindowSupport {

namespace {

constexpr int kTitlePrefixCharacters = 12;
constexpr double kSmallestSide = 4;
constexpr double kPickableWidth = 80;
constexpr double kPickableHeight = 60;
constexpr double kLargestPixels = 1 << 20;

bool sameApplication(const WatchWindow& window, const RegionWatch& watch) {
    if (!window.application || !watch.appBundleID) return !window.application && !watch.appBundleID;
    return window.application->bundleID == *watch.appBundleID;
}

// The first `count` user-perceived characters of `text`.
std::string prefix(const std::string& text, int count) {
    const icu::UnicodeString u = WatchRegex::unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) return text;
    characters->setText(u);
    int32_t end = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t next = characters->next();
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    return WatchRegex::utf8(icu::UnicodeString(u, 0, end));
}

int64_t roundedPixels(double value) { return static_cast<int64_t>(std::round(value)); }

}  // namespace

std::string composed(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString out = nfc->normalize(WatchRegex::unicode(text), status);
    return U_SUCCESS(status) ? WatchRegex::utf8(out) : std::string(text);
}

std::optional<std::size_t> match(const std::vector<WatchWindow>& windows, const RegionWatch& watch) {
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i].windowID == watch.windowID && (!watch.appBundleID || sameApplication(windows[i], watch)))
            return i;
    const std::string stored = composed(watch.windowTitle);
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (sameApplication(windows[i], watch) && composed(windows[i].title.value_or("")) == stored) return i;
    const std::string start = prefix(stored, kTitlePrefixCharacters);
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (sameApplication(windows[i], watch) && composed(windows[i].title.value_or("")).starts_with(start)) return i;
    return std::nullopt;
}

std::optional<CaptureGeometry> captureGeometry(Size frameSize, Rect region, double scale) {
    const double fw = frameSize.width, fh = frameSize.height;
    const double values[] = {fw, fh, region.origin.x, region.origin.y, region.size.width, region.size.height, scale};
    if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); }))
        return std::nullopt;
    if (fw <= 0 || fh <= 0 || scale <= 0) return std::nullopt;
    // Pixel counts beyond a million per side are not a window.
    if (fw * scale > kLargestPixels || fh * scale > kLargestPixels) return std::nullopt;

    double width = std::max(region.size.width * fw, kSmallestSide);
    double height = std::max(region.size.height * fh, kSmallestSide);
    width = std::min(width, fw);
    height = std::min(height, fh);
    double x = std::clamp(region.origin.x * fw, 0.0, fw);
    double y = std::clamp(region.origin.y * fh, 0.0, fh);
    if (x + width > fw) {
        // Cut at the right edge, unless that leaves less than the smallest side.
        width = std::max(fw - x, std::min(kSmallestSide, fw));
        x = fw - width;
    }
    if (y + height > fh) {
        height = std::max(fh - y, std::min(kSmallestSide, fh));
        y = fh - height;
    }

    const int64_t windowPixelsWide = std::max<int64_t>(1, roundedPixels(fw * scale));
    const int64_t windowPixelsHigh = std::max<int64_t>(1, roundedPixels(fh * scale));
    int64_t px = std::min(roundedPixels(x * scale), windowPixelsWide - 1);
    int64_t py = std::min(roundedPixels(y * scale), windowPixelsHigh - 1);
    int64_t w = std::clamp<int64_t>(roundedPixels(width * scale), 1, windowPixelsWide - px);
    int64_t h = std::clamp<int64_t>(roundedPixels(height * scale), 1, windowPixelsHigh - py);
    return CaptureGeometry{Rect(px / scale, py / scale, w / scale, h / scale), w, h};
}

std::pair<int, int> scaledSize(int width, int height, int maxWidth) {
    const double factor = std::min(static_cast<double>(maxWidth) / std::max(width, 1), 1.0);
    const int w = std::max(1, static_cast<int>(factor * width));
    const int h = std::max(1, static_cast<int>(factor * height));
    return {w, h};
}

std::vector<WatchWindow> pickable(const std::vector<WatchWindow>& windows, const std::string& ownBundleID) {
    std::vector<WatchWindow> offered;
    for (const WatchWindow& window : windows) {
        if (window.layer != 0) continue;
        if (!(window.frame.size.width > kPickableWidth && window.frame.size.height > kPickableHeight)) continue;
        if (window.application && window.application->bundleID == ownBundleID) continue;
        if (window.title.value_or("").empty()) continue;
        offered.push_back(window);
    }
    // UTF-8 byte order is code-point order.
    std::stable_sort(offered.begin(), offered.end(), [](const WatchWindow& a, const WatchWindow& b) {
        return composed(a.application ? a.application->name : "") < composed(b.application ? b.application->name : "");
    });
    return offered;
}

}  // namespace WatchWindowSupport
