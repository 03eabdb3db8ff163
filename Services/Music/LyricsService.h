#pragma once

// The lyrics of the track that plays, for the lyrics panel: from the cache
// (one small JSON file per track in <support>/Lyrics), else a recent
// not-found mark, else the user's consent, else an online lookup (LRCLIB's
// /api/get). The user may import a .lrc or .txt file for the track and shift
// its timing; both are remembered per track.
//
// Main queue only. The lookup goes through HttpClient and comes back on the
// main queue; a result for a track that is no longer current is dropped.

#include "IslandCore/Music/Lyrics.h"
#include "IslandCore/Music/LyricsCacheEntry.h"
#include "IslandCore/Music/NowPlayingSnapshot.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/HttpClient.h"
#include "Platform/MainQueue.h"
#include "Platform/OpenPanel.h"
#include "Platform/Published.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class SettingsStore;

class LyricsService {
public:
    struct State {
        enum class Kind { idle, consent, loading, ready, unavailable, failed };
        Kind kind = Kind::idle;
        Lyrics lyrics;  // ready only
        std::string message;  // failed only: the text shown to the user

        static State of(Kind kind) { return {kind, {}, {}}; }
        static State ready(Lyrics lyrics) { return {Kind::ready, std::move(lyrics), {}}; }
        static State failed(std::string message) { return {Kind::failed, {}, std::move(message)}; }

        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr const char* kDefaultEndpoint = "https://lrclib.net/api/get";
    // Replaces the endpoint (tests point it at a loopback server).
    static constexpr const char* kEndpointVariable = "KORVID_LYRICS_ENDPOINT";
    static constexpr const char* kUserAgent = "Korvid/0.1 (Linux; local-first)";
    static constexpr int64_t kTimeoutSeconds = 10;
    // Answers and imported files above this are refused.
    static constexpr size_t kMaxBytes = 2 * 1024 * 1024;
    // How long a not-found answer suppresses both the prompt and the lookup.
    static constexpr double kNotFoundLifetime = 604800;
    static constexpr const char* kCacheFolderName = "Lyrics";

    struct Backends {
        MainQueue& queue;
        HttpClient& http;
        SettingsStore& settings;  // "LyricsOnlineLookup"
        OpenPanel& openPanel;
    };
    struct Configuration {
        std::filesystem::path cacheFolder;
        std::string endpoint = kDefaultEndpoint;

        // <support>/Lyrics and the endpoint of the environment, else LRCLIB's.
        static Configuration standard();
    };

    LyricsService(Backends backends, Configuration configuration);
    ~LyricsService();
    LyricsService(const LyricsService&) = delete;
    LyricsService& operator=(const LyricsService&) = delete;

    const Published<State>& state() const { return state_; }
    // The user's timing shift for the current track: positive shows lines earlier.
    const Published<double>& userOffset() const { return userOffset_; }
    const std::optional<NowPlayingSnapshot>& track() const { return track_; }
    // The host the consent prompt names.
    std::string lookupHost() const;

    // Makes the state describe this snapshot's track; the same track again
    // (while not idle) changes nothing. None resets.
    void load(const std::optional<NowPlayingSnapshot>& snapshot);
    // Cancels the lookup, forgets the track, idle, offset 0.
    void reset();
    void allowOnlineLookup();
    void declineOnlineLookup();
    void retryLookup();
    // Runs the open panel and saves the chosen file for the track current when it opened.
    void importFile();
    // Shifts the timing by `delta` seconds (kept on a 0.1 s grid) and saves it.
    void adjustOffset(double delta);

    // Deletes the cache folder `folder` with every entry, when it is an
    // absolute path named "Lyrics"; a link is removed, not followed. Failures are ignored.
    static void clearCache(const std::filesystem::path& folder);
    void clearCache() const { clearCache(configuration_.cacheFolder); }

    std::filesystem::path cacheFile(const NowPlayingSnapshot& snapshot) const;
    std::string lookupURL(const NowPlayingSnapshot& snapshot) const;

private:
    void fetch(const NowPlayingSnapshot& snapshot);
    void finishFetch(const HttpClient::Response& response);
    void notFound();
    std::optional<LyricsCacheEntry> readCache(const NowPlayingSnapshot& snapshot) const;
    void writeCache(const LyricsCacheEntry& entry, const NowPlayingSnapshot& snapshot) const;

    Backends backends_;
    Configuration configuration_;
    Published<State> state_;
    Published<double> userOffset_{0};
    std::optional<NowPlayingSnapshot> track_;
    Cancellable task_;
    AliveToken alive_;
};
