#include "IslandCore/Music/VideoDetectionSupport.h"

#include "IslandCore/Foundation/UnicodeText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <set>

namespace VideoDetectionSupport {

namespace {

template <size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view id) {
    return std::find(set.begin(), set.end(), id) != set.end();
}

// The longest runs of letters and "+" in `text`.
std::set<std::string> tokens(std::string_view text) {
    std::set<std::string> out;
    std::string current;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        const bool letter = c == '+' || (c >= 0 && (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0);
        if (letter) {
            current.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        } else if (!current.empty()) {
            out.insert(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) out.insert(std::move(current));
    return out;
}

// Lower case, hyphens as spaces, without surrounding white space.
std::string titleKey(std::string_view title) {
    std::string key = UnicodeText::lowercased(UnicodeText::trimmingWhitespaceAndNewlines(title));
    std::replace(key.begin(), key.end(), '-', ' ');
    return key;
}

}  // namespace

bool isPictureInPictureWindow(std::string_view title, std::string_view windowClass, std::string_view windowInstance) {
    if (!contains(pictureInPictureTitles, titleKey(title))) return false;
    return contains(browsers, UnicodeText::lowercased(windowClass)) ||
           contains(browsers, UnicodeText::lowercased(windowInstance));
}

MediaKind kind(const std::optional<std::string>& bundleID, const std::optional<std::string>& parentBundleID,
               std::string_view title, std::string_view artist, bool hasLargeWindow) {
    const std::string key = parentBundleID ? *parentBundleID : bundleID.value_or("");
    if (contains(videoPlayers, key)) return MediaKind::video;
    if (contains(audioPlayers, key)) return MediaKind::audio;
    if (!contains(browsers, key) && !(bundleID && contains(browsers, *bundleID)))
        return hasLargeWindow ? MediaKind::video : MediaKind::unknown;

    const std::string text = UnicodeText::lowercased(std::string(title) + " " + std::string(artist));
    std::optional<std::set<std::string>> words;  // made only when a short keyword needs them
    const bool matched = std::any_of(videoKeywords.begin(), videoKeywords.end(), [&](std::string_view keyword) {
        if (keyword.size() >= 4) return text.find(keyword) != std::string::npos;
        if (!words) words = tokens(text);
        return words->count(std::string(keyword)) > 0;
    });
    if (!matched) return MediaKind::unknown;
    return text.find("music.youtube") != std::string::npos ? MediaKind::audio : MediaKind::video;
}

}  // namespace VideoDetectionSupport
