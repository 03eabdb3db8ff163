#pragma once

// The region watches: the watch list and the user's templates with their
// files (watches.json, watch-templates.json in the support folder), and,
// while the watch section is active, the sampling loop. Each enabled watch
// is sampled at its own interval, one at a time: its window is found again,
// the region captured, its text recognised or its pixels measured, the rule
// judged, a status published per watch, and when the rule becomes satisfied
// a sound, the alert wing "watch.alert" and the watch's follow-up. The
// status wing "watch" shows the first watch being sampled.
//
// Window lookup, capture, recognition and pixel work run on one worker
// thread (nice 10); everything else, and every result, on the main queue. A
// result is dropped when the loop was restarted meanwhile, or the watch was
// changed, disabled or removed. The loop pauses while the session is locked
// or asleep, and without screen-capture access every enabled watch shows
// `noPermission` instead.

#include "IslandCore/Foundation/UUID.h"
#include "IslandCore/Watch/RegionWatch.h"
#include "IslandCore/Watch/WatchEvaluator.h"
#include "IslandCore/Watch/WatchTemplate.h"
#include "IslandCore/Watch/WatchWindowSupport.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/MainQueue.h"
#include "Platform/Published.h"
#include "Platform/Publisher.h"
#include "Platform/RasterImage.h"
#include "Platform/WorkItem.h"
#include "Services/Shell/SaveRetry.h"
#include "Services/Shell/StoreFile.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LiveActivityCenter;
class SerialWorker;
class SoundPlayer;
class TimerService;
class WatchScreen;
class Workspace;

class WatchService {
public:
    enum class RunState { watching, hidden, missing, paused, noPermission };

    struct Status {
        RunState state = RunState::watching;
        std::string text;
        std::optional<double> progress;
        bool matched = false;
        std::string lastOCR;
        friend bool operator==(const Status&, const Status&) = default;
    };

    struct ProbeResult {
        std::string text;
        double aspectRatio = 1;
    };

    struct Backends {
        MainQueue& queue;
        LiveActivityCenter& activities;
        WatchScreen& screen;
        SoundPlayer& sounds;
        Workspace& workspace;  // opens the files of the follow-ups
        // The countdown of the timer follow-up; none skips it.
        std::function<TimerService*()> timer{};
        // Whether the screen may be captured (asks nobody) / asks for it.
        std::function<bool()> screenCaptureAllowed{};
        std::function<bool()> requestScreenCapture{};
        // true while the machine sleeps / the session is locked.
        std::optional<Publisher<bool>> sleepChanges{};
        std::optional<Publisher<bool>> lockChanges{};
        // Where watches.json and watch-templates.json are kept, and where
        // the programs that the Shortcut follow-ups name live.
        std::filesystem::path supportFolder{};
        std::filesystem::path shortcutsFolder{};
        // Runs screen work off the main queue, one job at a time in order.
        // Empty: a worker thread of the service's own at nice 10.
        std::function<void(std::function<void()>)> background{};
        // New template ids; empty: random UUIDs.
        std::function<UUID()> newID{};
        // This application's own id, whose windows are never offered.
        std::string ownApplicationID = "korvid";
    };

    static constexpr const char* kWatchesFile = "watches.json";
    static constexpr const char* kTemplatesFile = "watch-templates.json";
    static constexpr std::size_t kSizeLimit = StoreFile::kSmall;
    static constexpr const char* kWingID = "watch";
    static constexpr const char* kAlertWingID = "watch.alert";
    static constexpr const char* kSectionID = "watch";
    static constexpr double kAlertSeconds = 20;
    static constexpr int kPixelWidth = 400;
    static constexpr int kSignatureWidth = 24;
    static constexpr int kSignatureHeight = 12;
    static constexpr double kBarTolerance = 0.18;
    static constexpr double kShortcutTimeout = 120;
    static constexpr int64_t kShortcutOutputLimit = 64 * 1024;

    // Reads both files; starts nothing.
    explicit WatchService(Backends backends);
    ~WatchService();
    WatchService(const WatchService&) = delete;
    WatchService& operator=(const WatchService&) = delete;

    const Published<std::vector<RegionWatch>>& watches() const { return watches_; }
    const Published<std::vector<WatchTemplate>>& templates() const { return templates_; }
    const Published<std::map<UUID, Status>>& statuses() const { return statuses_; }
    const Published<bool>& hasPermission() const { return hasPermission_; }
    bool isActive() const { return active_; }

    void add(RegionWatch watch);
    void update(RegionWatch watch);
    void remove(const UUID& id);
    void toggle(const UUID& id);

    void saveTemplate(WatchTemplate watchTemplate);
    WatchTemplate duplicateTemplate(const WatchTemplate& source);
    void removeTemplate(const std::string& id);

    // The watch section joined (true) or left the visible sections.
    void setActive(bool on);
    // Clears a fired watch so that it can fire again.
    void rearm(const UUID& id);
    void requestPermission();

    // For the editor: the windows on screen that may be watched (the answer
    // comes on the main queue), a still of a region with its text, and a
    // region's picture.
    void pickableWindows(std::function<void(std::vector<WatchWindow>)> done);
    void probe(const WatchWindow& window, const Rect& region, std::function<void(std::optional<ProbeResult>)> done);
    void capture(const WatchWindow& window, const Rect& region, std::function<void(std::optional<RasterImage>)> done);
    // The observation of a captured picture for `rule` at `time`, made where
    // the loop makes its own (the answer comes on the main queue).
    void observe(RasterImage image, const WatchRule& rule, Date time, std::function<void(WatchObservation)> done);

    // One observation of a captured region for `rule`, at `time`: text when
    // the rule reads text, a pixel signature or a bar's fill when it reads
    // pixels. Any thread.
    static WatchObservation observe(WatchScreen& screen, const RasterImage& image, const WatchRule& rule, Date time);

    // The region's picture, or none (the window's size and scale decide the pixels).
    static std::optional<RasterImage> captureRegion(WatchScreen& screen, const WatchWindow& window, const Rect& region);

    // Carries out a follow-up for the watch named `watchName`.
    void perform(const WatchFollowUp& followUp, const std::string& watchName);

    // A sampling interval as the loop uses it: 1.5 s when not finite, 0 when negative.
    static double sanitizedInterval(double interval);

private:
    struct Worker;
    struct TickResult;

    void saveWatches();
    void saveTemplates();
    // Drops the watch's status, evaluation memory and last picture.
    void forget(const UUID& id);
    void restartLoop();
    void observeSystem();
    void setSuspended(bool suspended);
    void stopLoop();
    void startPass();
    void tickNext();
    void finishTick(uint64_t generation, const RegionWatch& watch, TickResult result);
    void setStatus(const UUID& id, const std::function<void(Status&)>& change);
    void announce(const RegionWatch& watch, const std::string& text);
    void updateActivity();
    void runOnWorker(std::function<void(Worker&)> job);
    bool isCurrent(const RegionWatch& watch) const;

    Backends backends_;
    Published<std::vector<RegionWatch>> watches_{{}};
    Published<std::vector<WatchTemplate>> templates_{{}};
    Published<std::map<UUID, Status>> statuses_{{}};
    Published<bool> hasPermission_{false};
    std::map<UUID, WatchEvaluator> evaluators_;

    bool active_ = false;
    bool asleep_ = false;
    bool locked_ = false;
    std::vector<Cancellable> observers_;

    // The loop: a generation number that every restart and stop moves on,
    // the due times of the running loop, the watches of the pass in progress
    // and the wake-up of the next pass.
    uint64_t generation_ = 0;
    bool running_ = false;
    std::map<UUID, Date> due_;
    std::vector<UUID> pass_;
    WorkItem wake_;

    // watches.json and watch-templates.json; a write of either that failed
    // is made again by itself, and once more when the service goes.
    StoreFile watchesFile_;
    StoreFile templatesFile_;
    SaveRetry watchesRetry_;
    SaveRetry templatesRetry_;

    // Shortcut runs in progress, by a number of ours.
    std::map<uint64_t, Cancellable> shortcuts_;
    uint64_t nextShortcut_ = 0;
    std::shared_ptr<Worker> worker_;
    std::unique_ptr<SerialWorker> thread_;
    AliveToken alive_;
};
