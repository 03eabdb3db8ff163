#pragma once

// Follows browser downloads in the folder the user chose: a download is a
// partial file ("….crdownload", "….part", …) being written, from its
// appearance until it is renamed to its final name (finished) or goes away
// (cancelled); one nobody writes to for a few minutes is dropped (see
// DownloadFolderState). Keeps the
// list of active downloads, shows the ongoing wing "downloads" while any
// runs, announces each finished one with "downloads.done", and remembers the
// last finished file for the home section. Main queue only.
//
// The folder setting holds the folder's path as UTF-8 bytes.

#include "IslandCore/Utilities/DownloadSupport.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FolderWatcher;
class LiveActivityCenter;
class MainQueue;
class SettingsStore;
class ShelfService;

class DownloadsService {
public:
    static constexpr const char* kWingID = "downloads";
    static constexpr const char* kDoneWingID = "downloads.done";
    // Writes to a download refresh its size at most this often.
    static constexpr double kRefreshInterval = 0.25;

    struct Item {
        int64_t id = 0;
        std::string name;  // without the partial extension
        std::optional<double> fraction;  // none: the total is unknown
        int64_t completed = 0;  // bytes written so far
        int64_t total = 0;  // 0: unknown
        friend bool operator==(const Item&, const Item&) = default;
    };

    // What App/ supplies from the desktop.
    struct Environment {
        // The folder picker, starting in the user's download folder; none when cancelled.
        std::function<std::optional<std::filesystem::path>()> chooseFolder;
        // Shows the file selected in the file manager.
        std::function<void(const std::filesystem::path&)> reveal;
        // The shelf's bookmark of a file (none when it cannot be made).
        std::function<std::optional<std::vector<uint8_t>>(const std::filesystem::path&)> makeBookmark;
        // Where "Add to Shelf" puts the last finished file; none: nothing is added.
        ShelfService* shelf = nullptr;
    };

    DownloadsService(MainQueue& mainQueue, SettingsStore& settings, LiveActivityCenter& activities,
                     FolderWatcher& watcher, Environment environment);
    ~DownloadsService();
    DownloadsService(const DownloadsService&) = delete;
    DownloadsService& operator=(const DownloadsService&) = delete;

    const Published<std::vector<Item>>& active() const { return active_; }
    const Published<std::optional<std::filesystem::path>>& lastFinished() const { return lastFinished_; }
    const Published<std::optional<std::filesystem::path>>& folder() const { return folder_; }

    // Follows the folder setting from now on; later calls do nothing.
    void start();
    // Lets the user pick the folder and stores it (which watches it).
    void chooseFolder();
    std::optional<double> combinedFraction() const;
    void revealLastFinished();
    // Puts the last finished file on the shelf, while it still exists.
    void addLastFinishedToShelf();

    // The folder setting's form of a folder, and back (none for empty data).
    static std::vector<uint8_t> bookmark(const std::filesystem::path& folder);
    static std::optional<std::filesystem::path> folderOf(const std::vector<uint8_t>& bookmark);

    static DownloadsService& unavailable();

private:
    DownloadsService() = default;
    void watch(const std::optional<std::vector<uint8_t>>& bookmark);
    void handle(const std::vector<DownloadFolderEvent>& events);
    void refresh();
    void refreshSoon();
    // Drops the downloads that went stale when the first of them does.
    void scheduleStaleCheck();
    void updateActivity();
    void announceFinished(const std::filesystem::path& file);

    MainQueue* mainQueue_ = nullptr;
    SettingsStore* settings_ = nullptr;
    LiveActivityCenter* activities_ = nullptr;
    FolderWatcher* watcher_ = nullptr;
    Environment environment_;
    Published<std::vector<Item>> active_;
    Published<std::optional<std::filesystem::path>> lastFinished_;
    Published<std::optional<std::filesystem::path>> folder_;
    DownloadFolderState state_;
    std::optional<Cancellable> watch_;
    Cancellable settingSubscription_;
    WorkItem refreshWork_;
    WorkItem staleWork_;
    std::optional<Date> staleCheckAt_;
    bool refreshPending_ = false;
    bool started_ = false;
    // Expired at destruction: work still posted, the watcher's batches and the
    // wing's builders find the service gone.
    AliveToken alive_;
};
