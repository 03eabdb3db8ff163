#pragma once

// What is known about the desktop's media session at one moment. Every
// consumer of now playing (music views, lyrics, equalizer, trim, local API)
// sees the session through this one value.

#include "IslandCore/Foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>

// The adapter's wire numbering: 1, 2, 3.
enum class ShuffleMode : int64_t { off = 1, albums = 2, songs = 3 };
enum class RepeatMode : int64_t { off = 1, one = 2, all = 3 };

// None for any other number.
std::optional<ShuffleMode> shuffleModeFromRaw(int64_t raw);
std::optional<RepeatMode> repeatModeFromRaw(int64_t raw);

struct NowPlayingSnapshot {
    std::string title;  // never empty in a decoded snapshot
    std::string artist;  // empty when unknown
    std::string album;  // empty when unknown
    std::optional<double> duration;  // seconds
    std::optional<double> elapsed;  // seconds, true at sampledAt
    std::optional<double> rate;  // 1 normal speed, 0 paused
    bool isPlaying = false;
    Date sampledAt;
    std::optional<std::string> bundleID;  // the owning application's id
    std::optional<std::string> parentBundleID;  // set when an auxiliary process owns the session
    std::optional<int32_t> pid;
    std::optional<ShuffleMode> shuffle;
    std::optional<RepeatMode> repeatMode;
    std::optional<std::string> trackID;
    std::optional<std::string> artworkHash;  // opaque identity of the artwork

    // The application the user sees as the player: the parent when there is one.
    const std::optional<std::string>& sourceBundleID() const { return parentBundleID ? parentBundleID : bundleID; }

    // Artist, title and album lower-cased (Unicode, locale-independent),
    // joined by U+001F: the same for every moment of one track.
    std::string trackKey() const;

    friend bool operator==(const NowPlayingSnapshot&, const NowPlayingSnapshot&) = default;
};
