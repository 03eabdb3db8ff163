#pragma once

// Follows the session logs Claude Code writes under ~/.claude/projects
// (one folder per project, one ".jsonl" file per session) and shows in the
// idle island when sessions are working on a turn ("claude": a pulsing
// sparkle and the time since the earliest working session began, with the
// count when several work) and when a turn of at least 15 s finished
// ("claude.done" for 10 s: the project and the turn's length, with the sound
// "Glass" when the user wants it). The logs are only read, never changed.
//
// While following, the log folder and each project folder are watched
// (depth 1); changed files are read from where the last read stopped,
// batched 0.25 s on the main queue, at most 4 MiB per file per read; a read
// that stopped at that cap goes on with the next batch. At start the last
// 256 KiB of every log changed in the last 20 minutes are replayed without
// alerts, so sessions already working show at once. A tick every 60 s drops
// sessions quiet for more than 20 minutes.
//
// refresh() starts or stops following by the "ClaudeActivity" setting; the
// application calls it at start-up and the settings page after the user
// flips the setting. Main queue only.

#include "IslandCore/AIUsage/ClaudeEvent.h"
#include "IslandCore/AIUsage/ClaudeSessionTracker.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/FileWatcher.h"
#include "Platform/MainQueue.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class LiveActivityCenter;
class SettingsStore;
class SoundPlayer;

class ClaudeActivityService {
public:
    static constexpr double kMinimumAlertDuration = 15;
    static constexpr double kStaleAfter = 1200;
    static constexpr uint64_t kCatchUpTail = 262144;
    static constexpr uint64_t kReadCap = 4194304;
    // A partial line longer than this is dropped up to its line feed.
    static constexpr size_t kMaxPartialLine = 4194304;
    static constexpr double kBatchDelay = 0.25;
    static constexpr double kExpiryInterval = 60;
    static constexpr const char* kWingID = "claude";
    static constexpr const char* kDoneWingID = "claude.done";
    static constexpr const char* kSectionID = "ai";
    static constexpr double kWingWidth = 64;
    static constexpr double kDoneSeconds = 10;
    static constexpr const char* kDoneSound = "Glass";
    // The wings' views of their own kind (WingContent::custom).
    static constexpr const char* kWorkingIconKind = "claude.working";
    static constexpr const char* kElapsedTextKind = "claude.elapsed";

    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        SoundPlayer& sounds;
        // Makes the folder watcher; InotifyFileWatcher::factory(queue) in the application.
        FileWatcher::Factory watchers;
    };

    // `logFolder` is the folder of Claude Code's projects (defaultLogFolder()).
    ClaudeActivityService(Backends backends, std::filesystem::path logFolder);
    ~ClaudeActivityService();
    ClaudeActivityService(const ClaudeActivityService&) = delete;
    ClaudeActivityService& operator=(const ClaudeActivityService&) = delete;

    // ~/.claude/projects of the user's home folder.
    static std::filesystem::path defaultLogFolder();

    // Follows the logs while the "ClaudeActivity" setting is on, else stops
    // and forgets every session. Starting needs the log folder to exist.
    void refresh();
    bool isFollowing() const { return static_cast<bool>(watcher_); }

    // The working sessions; every change is published.
    const Published<ClaudeSessionTracker>& tracker() const { return tracker_; }
    // The working wing's text at `now`: the time since the earliest working
    // session began its turn, "2 · 3:05" when two work; none when none does.
    std::optional<std::string> workingText(Date now) const;

private:
    void start();
    void stop();
    void catchUp();
    void received(const std::vector<FileWatcher::Event>& events);
    void addProjectFolder(const std::filesystem::path& folder);
    void readPending();
    void read(const std::set<std::filesystem::path>& paths);
    // Returns whether more bytes wait beyond the read cap.
    bool consume(const std::filesystem::path& path, bool alert, bool skipFirstLine);
    void expire();
    void handle(const ClaudeChange& change);
    void updateActivity();
    void resetState();
    void scheduleBatch();

    Backends backends_;
    const std::filesystem::path logFolder_;
    AliveToken alive_;

    Published<ClaudeSessionTracker> tracker_{ClaudeSessionTracker(kMinimumAlertDuration, kStaleAfter)};
    std::unique_ptr<FileWatcher> watcher_;
    std::map<std::filesystem::path, uint64_t> offsets_;
    std::map<std::filesystem::path, std::string> partial_;
    // Files whose carried line grew past kMaxPartialLine: skipped to the next line feed.
    std::set<std::filesystem::path> skipping_;
    std::set<std::filesystem::path> pending_;
    bool rereadAll_ = false;
    WorkItem batch_;
    bool batchScheduled_ = false;
    Cancellable expiryTimer_;
};
