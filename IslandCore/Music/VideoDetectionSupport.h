#pragma once

// Telling a video session from music: by the player application, and for
// browsers by the words of the title and artist.

#include "IslandCore/Music/MediaKind.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace VideoDetectionSupport {

// Application ids. Beside each macOS bundle id the same application's
// desktop-file ids on Linux.
inline constexpr std::array<std::string_view, 10> videoPlayers{
    "com.colliderli.iina", "org.videolan.vlc", "com.apple.QuickTimePlayerX", "com.apple.TV", "com.firecore.infuse",
    "com.movist.MovistPro", "com.netflix.Netflix", "tv.plex.desktop",
    // Linux
    "vlc", "org.videolan.VLC"};

inline constexpr std::array<std::string_view, 8> audioPlayers{"com.apple.Music", "com.spotify.client",
                                                              "com.apple.podcasts", "com.tidal.desktop",
                                                              "com.deezer.deezer-desktop", "com.apple.iBooksX",
                                                              // Linux
                                                              "spotify", "com.spotify.Client"};

inline constexpr std::array<std::string_view, 19> browsers{
    "com.apple.Safari", "com.google.Chrome", "company.thebrowser.Browser", "org.mozilla.firefox",
    "com.microsoft.edgemac", "com.brave.Browser", "com.operasoftware.Opera", "com.vivaldi.Vivaldi",
    "com.apple.WebKit.GPU", "com.apple.WebKit.WebContent",
    // Linux
    "firefox", "firefox-esr", "chromium", "google-chrome", "com.google.Chrome", "brave-browser", "microsoft-edge",
    "opera", "vivaldi-stable"};

// Searched in this order.
inline constexpr std::array<std::string_view, 15> videoKeywords{
    "youtube", "netflix",   "twitch",      "prime video", "disney+", "vimeo", "dailymotion", "hbo max",
    "max",     "apple tv+", "crunchyroll", "mubi",        "blutv",   "exxen", "puhutv"};

// The titles browsers give their picture-in-picture player windows, in lower
// case with hyphens read as spaces ("Picture-in-Picture", "Picture in picture").
inline constexpr std::array<std::string_view, 1> pictureInPictureTitles{"picture in picture"};

// Whether a window is a browser's picture-in-picture player: a top-level
// window with one of those titles whose WM_CLASS class or instance names one
// of the browsers (any letter case).
bool isPictureInPictureWindow(std::string_view title, std::string_view windowClass, std::string_view windowInstance);

// Video players give video, audio players audio (the parent id decides when
// present). Another non-browser application is video when it shows a large
// window, else unknown. A browser session is video when its title and
// artist name a video site ("music.youtube" makes it audio), else unknown.
MediaKind kind(const std::optional<std::string>& bundleID, const std::optional<std::string>& parentBundleID,
               std::string_view title, std::string_view artist, bool hasLargeWindow);

}  // namespace VideoDetectionSupport
