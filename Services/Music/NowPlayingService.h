#pragma once

// The desktop's now-playing session, as the whole application sees and
// commands it.
//
// The service runs the now-playing adapter (korvid-np-host with
// libKorvidNowPlaying, KORVID_NP_MODE=watch) as a line-streaming child,
// decodes its lines and publishes the current snapshot, the artwork
// thumbnail, a glow colour taken from the artwork, where the data comes
// from, whether the session counts as active, and whether it is a video
// (with the daily watch time when the user asked for it). A child that exits
// is restarted after 1, 2, 4, 8 and 16 s; after six exits in a row without a
// state line, or when the adapter is missing or cannot start, the service
// falls back to the players' own notifications, read-only.
//
// Main queue only. Everything it needs from the system comes in as Backends.

#include "IslandCore/Foundation/Calendar.h"
#include "IslandCore/Foundation/EnumNames.h"
#include "IslandCore/Music/ArtworkColorSupport.h"
#include "IslandCore/Music/MediaKind.h"
#include "IslandCore/Music/NowPlayingMessage.h"
#include "IslandCore/Music/NowPlayingSnapshot.h"
#include "IslandCore/Music/PlayerScriptSupport.h"
#include "IslandCore/Music/WatchTimeLog.h"
#include "Platform/AliveToken.h"
#include "Platform/ArtworkDecoder.h"
#include "Platform/MainQueue.h"
#include "Platform/PlayerNotificationSource.h"
#include "Platform/PlayerScriptRunner.h"
#include "Platform/Published.h"
#include "Platform/SerialWorker.h"
#include "Platform/WindowList.h"
#include "Platform/Workspace.h"
#include "Platform/LineStreamChild.h"
#include "Services/Shell/SaveRetry.h"
#include "Services/Shell/StoreFile.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NowPlayingService {
public:
    enum class Source { none, adapter, notifications };
    static constexpr EnumNames<Source, 3> kSourceNames{
        {{{Source::none, "none"}, {Source::adapter, "adapter"}, {Source::notifications, "notifications"}}}};

    // A transport command and the adapter line it becomes.
    struct Command {
        enum class Kind { seek, togglePlayPause, next, previous, shuffle, cycleRepeat, like };
        Kind kind = Kind::togglePlayPause;
        double seconds = 0;  // seek only: the target position

        static Command seek(double seconds) { return {Kind::seek, seconds}; }
        static Command of(Kind kind) { return {kind, 0}; }

        // "seek 12.500", "toggle", "next", "previous", "shuffle", "repeat", "like".
        std::string line() const;
        // The script form; `like` has none.
        std::optional<PlayerAction> playerAction() const;

        friend bool operator==(const Command&, const Command&) = default;
    };

    // The adapter's output lines may carry 8 MiB of artwork as Base64.
    static constexpr int64_t kMaxLineBytes = 12'582'912;
    // Longer lines are decoded on a worker thread, so that artwork never
    // stalls the main queue; every line and the exit still take effect in
    // the order the adapter wrote them.
    static constexpr size_t kWorkerLineBytes = 1 << 20;
    static constexpr int64_t kMaxRestartsInARow = 5;
    static constexpr double kPausedInactiveDelay = 3.0;
    static constexpr double kGoneInactiveDelay = 0.3;
    static constexpr double kVideoTickInterval = 3.0;
    static constexpr double kVideoTickTolerance = 1.0;
    static constexpr double kMaxWatchChunk = 120;
    static constexpr int64_t kWatchLogDays = 60;
    static constexpr const char* kWatchLogFile = "watchtime.json";

    struct AdapterPaths {
        std::filesystem::path host;  // korvid-np-host
        std::filesystem::path library;  // libKorvidNowPlaying.so

        // The layout of a build or an installation: <folder>/korvid-np-host and
        // <folder>/../lib/libKorvidNowPlaying.so for the program folder given.
        static AdapterPaths beside(const std::filesystem::path& programFolder);
    };

    struct Backends {
        MainQueue& queue;
        LineStreamChild::Factory children;
        ArtworkDecoder& artworkDecoder;
        PlayerNotificationSource& notifications;
        PlayerScriptRunner& scripts;
        WindowList& windows;
        Workspace& workspace;
    };

    struct Configuration {
        AdapterPaths adapter;
        // Added to the adapter's environment; KORVID_NP_MODE is always "watch".
        std::map<std::string, std::string> adapterEnvironment;
        // Where watchtime.json is kept.
        std::filesystem::path supportFolder;
        // The "VideoWatchLog" setting.
        std::function<bool()> videoWatchLogEnabled = [] { return false; };
        // The user's calendar (the day a watched stretch counts for).
        std::function<Calendar()> calendar = [] { return Calendar::utc(); };

        // The application's: the support folder, the settings store and the system calendar.
        static Configuration standard(AdapterPaths adapter);
    };

    NowPlayingService(Backends backends, Configuration configuration);
    ~NowPlayingService();
    NowPlayingService(const NowPlayingService&) = delete;
    NowPlayingService& operator=(const NowPlayingService&) = delete;

    // Starts the adapter, or the fallback when it cannot run. A second call does nothing.
    void start();
    // Stops everything and publishes that nothing plays. Only while running.
    void stop();
    bool isRunning() const { return running_; }

    // Published state. No snapshot means nothing plays.
    const Published<std::optional<NowPlayingSnapshot>>& snapshot() const { return snapshot_; }
    // The current track's thumbnail; null when there is none.
    const Published<std::shared_ptr<const ArtworkImage>>& artwork() const { return artwork_; }
    const Published<RGB>& glowColor() const { return glowColor_; }
    const Published<Source>& source() const { return source_; }
    const Published<bool>& isActive() const { return isActive_; }
    const Published<MediaKind>& mediaKind() const { return mediaKind_; }
    const Published<bool>& isPictureInPicture() const { return isPictureInPicture_; }
    const Published<WatchTimeLog>& watchLog() const { return watchLog_; }
    // Publishes the stored watch-time log (empty when there is none or it is
    // unreadable), so the log goes on from it: for the log being switched on.
    void continueWatchLog() { watchLog_.set(readWatchLog()); }

    // Sends a command to the player (only while the adapter runs); seeks and
    // play/pause show in the published snapshot at once.
    void send(const Command& command);
    // Seeks by `seconds` from the current position (negative: backwards).
    void skip(double seconds);
    // Whether relative seeks are possible now.
    bool canSkip() const;
    // The desktop entry of the application playing now.
    std::optional<std::filesystem::path> sourceAppURL() const;

private:
    using Life = AliveToken::Guard;

    std::optional<AdapterPaths> adapterPaths() const;
    bool startAdapter();
    void receiveLine(uint64_t generation, const std::string& line);
    void receiveExit(uint64_t generation, int32_t status);
    void drainReceived();
    void handle(std::optional<NowPlayingMessage> message, size_t bytes);
    void apply(std::optional<NowPlayingSnapshot> snapshot, std::optional<std::vector<uint8_t>> artworkBytes);
    void adapterExited(int32_t status);
    void updateActive();
    void startNotificationFallback();
    void stopNotificationFallback();
    void decodeArtwork(std::vector<uint8_t> bytes, int64_t generation);
    void updateVideoState();
    void videoTick();
    void stopVideoTimer();
    bool hasLargeWindow(std::optional<int32_t> pid);
    bool pictureInPictureVisible();
    WatchTimeLog readWatchLog();
    // Writes the watch-time log as it is now; a write that failed is made
    // again by itself (SaveRetry) and once more when the service goes.
    void writeWatchLog();
    void setPictureInPicture(bool value);

    Backends backends_;
    Configuration configuration_;
    StoreFile watchLogFile_;
    AliveToken alive_;  // handlers hold its guards

    Published<std::optional<NowPlayingSnapshot>> snapshot_;
    Published<std::shared_ptr<const ArtworkImage>> artwork_;
    Published<RGB> glowColor_{ArtworkColorSupport::kAccent};
    Published<Source> source_{Source::none};
    Published<bool> isActive_{false};
    Published<MediaKind> mediaKind_{MediaKind::unknown};
    Published<bool> isPictureInPicture_{false};
    Published<WatchTimeLog> watchLog_;
    SaveRetry watchLogRetry_;

    std::unique_ptr<LineStreamChild> adapter_;
    uint64_t adapterGeneration_ = 0;  // tells a current child's handlers from a replaced one's
    bool running_ = false;
    int64_t restartAttempts_ = 0;
    WorkItem restartWork_;
    WorkItem inactiveWork_;
    Cancellable notificationToken_;
    std::optional<std::string> artworkHash_;
    int64_t artworkGeneration_ = 0;
    Cancellable videoTimer_;
    std::optional<Date> lastVideoTick_;

    // What the adapter delivered, in its order, until every earlier line is decoded.
    struct Received {
        uint64_t generation = 0;
        bool isExit = false;
        int32_t status = 0;
        size_t bytes = 0;
        bool decoded = false;
        std::optional<NowPlayingMessage> message;
    };
    std::deque<std::shared_ptr<Received>> received_;
    std::unique_ptr<SerialWorker> lineWorker_;  // made for the first long line
};
