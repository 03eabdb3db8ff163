#pragma once

// What the music section's views show, decided without a toolkit: the time
// texts, the subtitle, the transport size that fits, the three-line lyrics
// window, the timing offset text, the watch-time text and what each compact
// wing shows. Time comes in as a parameter.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Music/Lyrics.h"
#include "IslandCore/Music/MediaKind.h"
#include "IslandCore/Music/MusicLeftWing.h"
#include "IslandCore/Music/MusicRightWing.h"
#include "IslandCore/Music/NowPlayingSnapshot.h"

#include <array>
#include <optional>
#include <string>

namespace MusicViewSupport {

// The elapsed text at a position: "--:--" without one.
std::string elapsedText(std::optional<double> position);
// The remaining text: position − duration (position 0 when unknown), so
// "-3:05" or "0:00"; "" without a duration.
std::string remainingText(std::optional<double> position, std::optional<double> duration);
// The position the full view shows: the drag's fraction of the duration
// while the user drags (and a duration is known), else the playing position.
std::optional<double> shownPosition(const NowPlayingSnapshot& snapshot, Date now, std::optional<double> scrubFraction);

// The artist and, when `showAlbum`, the album, without empty parts, joined by " — ".
std::string subtitle(const NowPlayingSnapshot& snapshot, bool showAlbum);

// Transport button sizes: base size and spacing.
enum class TransportSize { small, medium, large };
struct TransportMetrics {
    double base;
    double spacing;
    double secondarySymbol() const { return base * 0.8; }
    double primarySymbol() const { return base * 1.15; }
    double secondaryWidth() const { return base * 1.5; }
    double primaryWidth() const { return base * 1.8; }
    double height() const { return base * 1.8; }
    // Four secondary buttons, the primary one and four gaps.
    double naturalWidth() const { return 4 * secondaryWidth() + primaryWidth() + 4 * spacing; }
};
TransportMetrics metrics(TransportSize size);
// The largest size whose natural width fits `width`; small when none does.
TransportSize fittingTransportSize(double width);

// The three lines of the synced view around the current line index.
enum class LineStyle { past, current, next };
struct LyricsWindow {
    std::array<std::string, 3> texts;  // past, current, next
    std::optional<size_t> index;
};
// Outside the lines "♪" for the current line and " " for the others; an
// empty line shows "♪".
LyricsWindow lyricsWindow(const Lyrics& lyrics, std::optional<size_t> index);
// "+0.5s", "-1.0s", "+0.0s": always a sign and one decimal, whatever the locale.
std::string offsetText(double seconds);

// "· 1:02:05 today" style text from the localised "%@ today" format.
std::string watchTimeText(double seconds, const std::string& todayFormat);
// The display name of an application without any ".app".
std::string appName(std::string displayName);

// The compact wings.
enum class LeftWingShows { nothing, artwork, appIcon, placeholder };
LeftWingShows leftWing(MusicLeftWing choice, bool hasSourceApp);
// "Title, Artist", or "Music" without a snapshot (the caller localises).
std::string leftWingAccessibilityLabel(const std::optional<NowPlayingSnapshot>& snapshot, const std::string& music);

struct RightWing {
    enum class Shows { nothing, elapsed, videoSymbol, bars };
    Shows shows = Shows::nothing;
    std::string text;  // elapsed: the time, "" without a position
    std::string symbol;  // videoSymbol: "pip.fill" or "play.rectangle.fill"
    bool animating = false;  // bars: the snapshot plays
};
RightWing rightWing(MusicRightWing choice, const std::optional<NowPlayingSnapshot>& snapshot, MediaKind kind,
                    bool pictureInPicture, Date now);

}  // namespace MusicViewSupport
