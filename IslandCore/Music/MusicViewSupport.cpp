#include "IslandCore/Music/MusicViewSupport.h"

#include "IslandCore/Foundation/NumberText.h"
#include "IslandCore/Music/NowPlayingSupport.h"
#include "IslandCore/Timers/RulerSupport.h"

#include <cmath>

namespace MusicViewSupport {

std::string elapsedText(std::optional<double> position) {
    return position ? NowPlayingSupport::formatTime(*position) : "--:--";
}

std::string remainingText(std::optional<double> position, std::optional<double> duration) {
    if (!duration) return {};
    return NowPlayingSupport::formatTime(position.value_or(0) - *duration);
}

std::optional<double> shownPosition(const NowPlayingSnapshot& snapshot, Date now, std::optional<double> scrubFraction) {
    if (scrubFraction && snapshot.duration) return *scrubFraction * *snapshot.duration;
    return NowPlayingSupport::position(snapshot, now);
}

std::string subtitle(const NowPlayingSnapshot& snapshot, bool showAlbum) {
    std::string out = snapshot.artist;
    if (showAlbum && !snapshot.album.empty()) out += (out.empty() ? "" : " \u2014 ") + snapshot.album;
    return out;
}

TransportMetrics metrics(TransportSize size) {
    switch (size) {
    case TransportSize::small: return {13, 4};
    case TransportSize::medium: return {15, 8};
    case TransportSize::large: return {18, 8};
    }
    return {13, 4};
}

TransportSize fittingTransportSize(double width) {
    for (auto size : {TransportSize::large, TransportSize::medium})
        if (metrics(size).naturalWidth() <= width + 1e-9) return size;
    return TransportSize::small;
}

LyricsWindow lyricsWindow(const Lyrics& lyrics, std::optional<size_t> index) {
    LyricsWindow window;
    window.index = index;
    const long long i = index ? static_cast<long long>(*index) : -1;
    const long long count = static_cast<long long>(lyrics.lines.size());
    for (int k = 0; k < 3; ++k) {
        const long long at = i - 1 + k;
        const bool current = k == 1;
        if (at < 0 || at >= count)
            window.texts[k] = current ? "\u266A" : " ";
        else if (lyrics.lines[static_cast<size_t>(at)].text.empty())
            window.texts[k] = "\u266A";
        else
            window.texts[k] = lyrics.lines[static_cast<size_t>(at)].text;
    }
    return window;
}

std::string offsetText(double seconds) {
    const double rounded = std::round(seconds * 10) / 10;
    const std::string digits = NumberText::fixed(std::fabs(rounded), 1);
    return (rounded < 0 ? "-" : "+") + digits + "s";
}

std::string watchTimeText(double seconds, const std::string& todayFormat) {
    std::string text = todayFormat;
    const std::string clock = RulerSupport::clock(seconds);
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, clock);
    return "\u00B7 " + text;
}

std::string appName(std::string displayName) {
    for (auto at = displayName.find(".app"); at != std::string::npos; at = displayName.find(".app"))
        displayName.erase(at, 4);
    return displayName;
}

LeftWingShows leftWing(MusicLeftWing choice, bool hasSourceApp) {
    switch (choice) {
    case MusicLeftWing::artwork: return LeftWingShows::artwork;
    case MusicLeftWing::appIcon: return hasSourceApp ? LeftWingShows::appIcon : LeftWingShows::placeholder;
    case MusicLeftWing::none: return LeftWingShows::nothing;
    }
    return LeftWingShows::nothing;
}

std::string leftWingAccessibilityLabel(const std::optional<NowPlayingSnapshot>& snapshot, const std::string& music) {
    return snapshot ? snapshot->title + ", " + snapshot->artist : music;
}

RightWing rightWing(MusicRightWing choice, const std::optional<NowPlayingSnapshot>& snapshot, MediaKind kind,
                    bool pictureInPicture, Date now) {
    RightWing wing;
    if (choice == MusicRightWing::none) return wing;
    if (choice == MusicRightWing::elapsed && snapshot) {
        wing.shows = RightWing::Shows::elapsed;
        if (const auto position = NowPlayingSupport::position(*snapshot, now))
            wing.text = NowPlayingSupport::formatTime(*position);
        return wing;
    }
    if (kind == MediaKind::video) {
        wing.shows = RightWing::Shows::videoSymbol;
        wing.symbol = pictureInPicture ? "pip.fill" : "play.rectangle.fill";
        return wing;
    }
    wing.shows = RightWing::Shows::bars;
    wing.animating = snapshot && snapshot->isPlaying;
    return wing;
}

}  // namespace MusicViewSupport
