#pragma once

// The application's owner of countwell, the usage helper. While the AI
// section is active it keeps one `countwell watch` child running, decodes
// its output lines and publishes the newest usage snapshot and the current
// error text; after every snapshot it updates the AI wing beside the notch
// and announces limits crossing 80 % and 95 %. A child that ends by itself
// is started again after 2, 4, 8, 16 and 32 s; the sixth end without a
// snapshot in between gives up until the next restart trigger (activation,
// another period, a change of the live-reading settings).
//
// It also runs `countwell detect-cli` for the settings page, asks the
// running child for an immediate cycle (refresh), opens the full report in
// the usage project's desktop application and reveals the usage archive.
//
// Main queue only. The helper's location and any extra environment come
// from the creator (App/: countwell beside the Korvid program, nothing
// added), so tests run a fake script or the real countwell over a test HOME.

#include "IslandCore/AIUsage/AIUsageSupport.h"
#include "IslandCore/AIUsage/LimitAlertTracker.h"
#include "IslandCore/AIUsage/UsagePeriod.h"
#include "IslandCore/AIUsage/UsageSnapshot.h"
#include "IslandCore/Foundation/Date.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/MainQueue.h"
#include "Platform/Published.h"
#include "Platform/LineStreamChild.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LiveActivityCenter;
class SettingsStore;
class SoundPlayer;
class Workspace;

class AIUsageService {
public:
    using Period = UsagePeriod;
    using CLIMap = std::map<std::string, std::optional<std::string>>;

    static constexpr int64_t kMaxLineBytes = 2 * 1024 * 1024;
    static constexpr int64_t kMaxRestartsInARow = 5;
    static constexpr double kMaxRestartDelay = 60;
    static constexpr double kDetectTimeout = 10;
    static constexpr int64_t kDetectOutputLimit = 65536;
    static constexpr int64_t kMinimumLiveMinutes = 5;
    static constexpr const char* kArchiveName = "usage.db";
    static constexpr const char* kDesktopApplication = "io.tallyloom.desktop";
    static constexpr const char* kWingID = "ai";
    static constexpr const char* kAlertWingID = "ai.alert";
    static constexpr const char* kSectionID = "ai";
    static constexpr double kWingWidth = 50;
    static constexpr double kAlertSeconds = 12;
    static constexpr const char* kAlertSound = "Purr";
    static constexpr const char* kAlertSymbol = "gauge.with.dots.needle.67percent";
    static constexpr const char* kWingSymbol = "sparkles";

    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        SoundPlayer& sounds;
        Workspace& workspace;
        // Makes the watch child; LineStreamProcess::factory(queue) in the application.
        LineStreamChild::Factory children;
    };

    struct Configuration {
        // The countwell program.
        std::filesystem::path helper;
        // Added to the children's environment (the application adds nothing).
        std::map<std::string, std::string> environment;
        // Where the usage archive lives (the application's support folder).
        std::filesystem::path supportFolder;
    };

    AIUsageService(Backends backends, Configuration configuration);
    ~AIUsageService();
    AIUsageService(const AIUsageService&) = delete;
    AIUsageService& operator=(const AIUsageService&) = delete;

    // Published state.
    // The last snapshot; kept until a newer one arrives, also while inactive.
    const Published<std::optional<UsageSnapshot>>& snapshot() const { return snapshot_; }
    // What went wrong; cleared only by the next snapshot.
    const Published<std::optional<std::string>>& error() const { return error_; }
    // When the last snapshot arrived.
    const Published<std::optional<Date>>& updatedAt() const { return updatedAt_; }
    const Published<Period>& period() const { return period_; }
    // Tool id → its command-line program, from the last successful detection.
    const Published<CLIMap>& detectedCLIs() const { return detectedCLIs_; }

    // Starts (true) or stops (false) the supervision; the AI section's module
    // passes the island's activation on.
    void setActive(bool active);
    // Another period restarts countwell; the same one changes nothing.
    void setPeriod(Period period);
    // Asks the running countwell for a new cycle now; nothing without one.
    void refresh();
    // Runs `countwell detect-cli` and publishes what it found; nothing
    // changes when the helper is missing or the run fails in any way.
    void detectCLIs();
    // Whether the usage project's desktop application is installed, and opening it when it is.
    bool canOpenFullReport() const;
    void openFullReport();
    // Shows the usage archive in the file manager.
    void revealArchive();

    // The percentage shown for a limit, following the "show remaining" setting.
    std::optional<AIUsageSupport::Display> display(const UsageSnapshot::Limit& limit) const;
    // The AI wing's ring and text as they read now.
    double wingProgress() const;
    std::string wingText() const;

    // The arguments of the watch child with the current period and settings.
    std::vector<std::string> watchArguments() const;
    std::filesystem::path archivePath() const { return configuration_.supportFolder / kArchiveName; }
    // Whether the helper is present: a regular file with the execute bit.
    bool helperIsPresent() const;
    bool isActive() const { return running_; }
    bool hasChild() const { return static_cast<bool>(process_); }
    int64_t restartAttempts() const { return restartAttempts_; }

private:
    void restart();
    void stop();
    void handle(const std::string& line);
    void exited(uint64_t generation);
    void updateActivity(const UsageSnapshot& snapshot);
    void announce(const LimitAlertTracker::Alert& alert);
    std::optional<UsageSnapshot::Limit> currentHeadline() const;

    Backends backends_;
    Configuration configuration_;
    AliveToken alive_;  // scheduled work holds its guards

    Published<std::optional<UsageSnapshot>> snapshot_;
    Published<std::optional<std::string>> error_;
    Published<std::optional<Date>> updatedAt_;
    Published<Period> period_{Period::today};
    Published<CLIMap> detectedCLIs_;

    Cancellables cancellables_;
    Cancellable detectRun_;
    std::unique_ptr<LineStreamChild> process_;
    uint64_t generation_ = 0;  // tells the current child's exit from a replaced one's
    bool running_ = false;
    int64_t restartAttempts_ = 0;
    LimitAlertTracker alerts_{{80, 95}};
};
