#include "Services/Utilities/DownloadsService.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "IslandCore/Shelf/ShelfItem.h"
#include "Platform/FolderWatcher.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/RandomUUID.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shelf/ShelfService.h"
#include "Services/Shell/AppResources.h"
#include "Services/Shell/FileDates.h"
#include "Services/Utilities/UtilityTints.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace fs = std::filesystem;

DownloadsService::DownloadsService(MainQueue& mainQueue, SettingsStore& settings, LiveActivityCenter& activities,
                                   FolderWatcher& watcher, Environment environment)
    : mainQueue_(&mainQueue),
      settings_(&settings),
      activities_(&activities),
      watcher_(&watcher),
      environment_(std::move(environment)) {}

DownloadsService::~DownloadsService() {
    alive_.expire();
    refreshWork_.cancel();
    staleWork_.cancel();
    watch_.reset();
}

DownloadsService& DownloadsService::unavailable() {
    static DownloadsService standIn;
    return standIn;
}

std::vector<uint8_t> DownloadsService::bookmark(const fs::path& folder) {
    const std::string text = folder.string();
    return {text.begin(), text.end()};
}

std::optional<fs::path> DownloadsService::folderOf(const std::vector<uint8_t>& bookmark) {
    if (bookmark.empty()) return std::nullopt;
    return fs::path(std::string(bookmark.begin(), bookmark.end()));
}

void DownloadsService::start() {
    if (!mainQueue_ || started_) return;
    started_ = true;
    MainQueue* queue = mainQueue_;
    settingSubscription_ =
        settings_->downloadsFolder.publisher().sink([this, alive = alive_.guard(), queue](const auto& bookmark) {
            queue->post([this, alive, bookmark] {
                if (alive) watch(bookmark);
            });
        });
}

void DownloadsService::watch(const std::optional<std::vector<uint8_t>>& bookmark) {
    watch_.reset();
    refreshWork_.cancel();
    refreshPending_ = false;
    staleWork_.cancel();
    staleCheckAt_.reset();
    state_.clear();
    active_.set({});
    folder_.set(std::nullopt);
    updateActivity();
    if (!bookmark) return;
    const auto folder = folderOf(*bookmark);
    std::error_code error;
    if (!folder || !fs::is_directory(*folder, error)) return;
    auto handle =
        watcher_->watch(*folder, [this, alive = alive_.guard()](const std::vector<DownloadFolderEvent>& events) {
            if (alive) this->handle(events);
        });
    if (!handle) {
        Log::app().error("Cannot watch downloads in %{public}s", folder->string());
        return;
    }
    watch_ = std::move(handle);
    folder_.set(*folder);
    Log::app().info("Watching downloads in %{public}s", folder->string());
    // Downloads already under way when watching begins: the partial files
    // written to lately, not the leftovers of downloads that never finished.
    std::vector<DownloadFolderState::Entry> entries;
    for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error))
        entries.push_back({it->path().filename().string(), FileDates::modificationDate(*it)});
    state_.adopt(entries, mainQueue_->now());
    refresh();
}

void DownloadsService::handle(const std::vector<DownloadFolderEvent>& events) {
    bool changed = false;
    bool written = false;
    const Date now = mainQueue_->now();
    for (const auto& event : events) {
        const auto outcome = state_.apply(event, now);
        changed = changed || outcome.changed;
        written = written || outcome.sizeChanged;
        if (outcome.finishedAs && folder_.value()) {
            lastFinished_.set(*folder_.value() / *outcome.finishedAs);
            announceFinished(*lastFinished_.value());
        }
    }
    if (changed)
        refresh();
    else if (written)
        refreshSoon();
}

void DownloadsService::refreshSoon() {
    if (refreshPending_) return;
    refreshPending_ = true;
    refreshWork_ = mainQueue_->postAfter(kRefreshInterval, [this, alive = alive_.guard()] {
        if (alive) refresh();
    });
}

void DownloadsService::refresh() {
    refreshWork_.cancel();
    refreshPending_ = false;
    scheduleStaleCheck();
    std::vector<Item> items;
    for (const auto& [fileName, download] : state_.downloads()) {
        Item item;
        item.id = download.id;
        item.name = DownloadSupport::finalName(fileName);
        std::error_code error;
        const auto size = folder_.value() ? fs::file_size(*folder_.value() / fileName, error) : 0;
        item.completed = error ? 0 : static_cast<int64_t>(size);
        items.push_back(std::move(item));
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return DownloadSupport::namesInOrder(a.name, b.name); });
    active_.set(std::move(items));
    updateActivity();
}

void DownloadsService::scheduleStaleCheck() {
    // One check, at the moment the first download would go stale; writes
    // meanwhile only move that moment later, so the check is not moved for them.
    const std::optional<Date> next = state_.nextStale();
    if (!next) {
        staleWork_.cancel();
        staleCheckAt_.reset();
        return;
    }
    if (staleCheckAt_ && *staleCheckAt_ <= *next) return;
    staleWork_.cancel();
    staleCheckAt_ = next;
    staleWork_ =
        mainQueue_->postAfter(std::max(0.0, next->secondsSince(mainQueue_->now())), [this, alive = alive_.guard()] {
            if (!alive) return;
            staleCheckAt_.reset();
            if (state_.dropStale(mainQueue_->now()))
                refresh();
            else
                scheduleStaleCheck();
        });
}

std::optional<double> DownloadsService::combinedFraction() const {
    std::vector<std::pair<int64_t, int64_t>> pairs;
    for (const auto& item : active_.value()) pairs.emplace_back(item.completed, item.total);
    return DownloadSupport::combinedFraction(pairs);
}

void DownloadsService::updateActivity() {
    if (!activities_) return;
    if (!settings_->downloadsActivity.value() || active_.value().empty()) {
        activities_->end(kWingID);
        return;
    }
    auto activity = std::make_shared<LiveActivity>();
    activity->id = kWingID;
    activity->sectionID = "home";
    activity->wingWidth = 48;
    activity->leading = [this, alive = alive_.guard()] {
        if (!alive) return WingContent{};
        return WingContent::ring(combinedFraction(), WingTint::accent(), "arrow.down");
    };
    activity->trailing = [this, alive = alive_.guard()] {
        if (!alive) return WingContent{};
        const auto text = DownloadSupport::wingText(combinedFraction(), static_cast<int64_t>(active_.value().size()));
        return WingContent::text(text, WingTint::primaryText());
    };
    activity->contentChanged = active_.publisher().map([](const auto&) { return std::monostate{}; });
    activities_->post(std::move(activity), ActivityPriority::ongoing);
}

void DownloadsService::announceFinished(const fs::path&) {
    if (!settings_->downloadsActivity.value()) return;
    LiveActivity activity;
    activity.id = kDoneWingID;
    activity.sectionID = "home";
    activity.wingWidth = 48;
    activity.leading = [] { return WingContent::icon("checkmark.circle.fill", UtilityTints::green); };
    activity.trailing = [] { return WingContent::icon("arrow.down.doc.fill", WingTint::primaryText()); };
    activities_->post(std::move(activity), ActivityPriority::imminent, 5.0);
}

void DownloadsService::chooseFolder() {
    if (!environment_.chooseFolder) return;
    if (auto folder = environment_.chooseFolder()) settings_->downloadsFolder.set(bookmark(*folder));
}

void DownloadsService::revealLastFinished() {
    if (lastFinished_.value() && environment_.reveal) environment_.reveal(*lastFinished_.value());
}

void DownloadsService::addLastFinishedToShelf() {
    const auto& file = lastFinished_.value();
    std::error_code error;
    ShelfService* shelf = environment_.shelf;
    if (!file || !shelf || !fs::exists(*file, error)) return;
    ShelfItem item;
    item.id = randomUUID();
    item.kind = ShelfItem::Kind::file;
    item.addedAt = mainQueue_->now();
    item.title = file->filename().string();
    if (environment_.makeBookmark) item.bookmark = environment_.makeBookmark(*file);
    item.path = file->string();
    shelf->add({item});
}
