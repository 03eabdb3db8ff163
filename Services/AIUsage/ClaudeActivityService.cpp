#include "Services/AIUsage/ClaudeActivityService.h"

#include "IslandCore/AIUsage/ClaudeActivitySupport.h"
#include "IslandCore/Island/ActivityPriority.h"
#include "Platform/HomeFolder.h"
#include "Platform/Log.h"
#include "Platform/SoundPlayer.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Shell/FileDates.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogExtension = ".jsonl";

bool isLogFile(const fs::path& path) { return path.extension() == kLogExtension; }

// The file name with every ".jsonl" taken out.
std::string sessionID(const fs::path& path) {
    std::string name = path.filename().string();
    for (size_t at; (at = name.find(kLogExtension)) != std::string::npos;) name.erase(at, kLogExtension.size());
    return name;
}

}  // namespace

ClaudeActivityService::ClaudeActivityService(Backends backends, std::filesystem::path logFolder)
    : backends_(std::move(backends)), logFolder_(std::move(logFolder)) {}

ClaudeActivityService::~ClaudeActivityService() {
    alive_.expire();
    batch_.cancel();
    expiryTimer_.cancel();
    watcher_.reset();
}

std::filesystem::path ClaudeActivityService::defaultLogFolder() { return HomeFolder::path() / ".claude" / "projects"; }

void ClaudeActivityService::refresh() {
    if (backends_.settings.claudeActivity.value())
        start();
    else
        stop();
}

void ClaudeActivityService::start() {
    if (watcher_) return;
    std::error_code error;
    if (!fs::is_directory(logFolder_, error)) return;

    // The watches go in before anything is read, so no append is missed.
    AliveToken::Guard life = alive_.guard();
    auto watcher = backends_.watchers([this, life](const std::vector<FileWatcher::Event>& events) {
        if (life) received(events);
    });
    if (!watcher || !watcher->watch(logFolder_)) return;
    for (fs::directory_iterator it(logFolder_, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error)) watcher->watch(it->path());
    watcher_ = std::move(watcher);

    catchUp();
    expiryTimer_ = backends_.queue.scheduleRepeating(kExpiryInterval, 1.0, [this, life] {
        if (life) expire();
    });
    Log::app().info("claude: watching %{private}s, %ld working at start", logFolder_.string(),
                    static_cast<int64_t>(tracker_.value().working().size()));
}

void ClaudeActivityService::stop() {
    watcher_.reset();
    expiryTimer_.cancel();
    expiryTimer_ = Cancellable();
    resetState();
    updateActivity();
}

void ClaudeActivityService::resetState() {
    tracker_.set(ClaudeSessionTracker(kMinimumAlertDuration, kStaleAfter));
    offsets_.clear();
    partial_.clear();
    skipping_.clear();
    pending_.clear();
    rereadAll_ = false;
    batch_.cancel();
    batch_ = WorkItem();
    batchScheduled_ = false;
}

void ClaudeActivityService::catchUp() {
    std::error_code error;
    fs::directory_iterator projects(logFolder_, error);
    if (error) return;
    const Date cutoff = backends_.queue.now().adding(-tracker_.value().staleAfter());
    for (fs::directory_iterator end; !error && projects != end; projects.increment(error)) {
        std::error_code listing;
        for (fs::directory_iterator it(projects->path(), listing), last; !listing && it != last;
             it.increment(listing)) {
            const fs::path& path = it->path();
            std::error_code status;
            if (!isLogFile(path) || !it->is_regular_file(status)) continue;
            std::error_code sizeError;
            uint64_t size = it->file_size(sizeError);
            if (sizeError) size = 0;
            const auto modified = FileDates::modificationDate(*it);
            if (modified && *modified > cutoff) {
                offsets_[path] = size > kCatchUpTail ? size - kCatchUpTail : 0;
                partial_.erase(path);
                skipping_.erase(path);
                consume(path, false, size > kCatchUpTail);
            } else {
                offsets_[path] = size;
            }
        }
    }
    updateActivity();
}

void ClaudeActivityService::received(const std::vector<FileWatcher::Event>& events) {
    if (!watcher_) return;
    for (const FileWatcher::Event& event : events) {
        if (event.overflow) {
            rereadAll_ = true;
        } else if (event.path.parent_path() == logFolder_) {
            if (event.isDirectory) addProjectFolder(event.path);
        } else if (!event.isDirectory && isLogFile(event.path)) {
            pending_.insert(event.path);
        }
    }
    if (rereadAll_ || !pending_.empty()) scheduleBatch();
}

void ClaudeActivityService::addProjectFolder(const std::filesystem::path& folder) {
    if (!watcher_->watch(folder)) return;
    // Whatever it holds already was written after start: read from its first byte.
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!isLogFile(it->path())) continue;
        offsets_.erase(it->path());
        partial_.erase(it->path());
        skipping_.erase(it->path());
        pending_.insert(it->path());
    }
}

void ClaudeActivityService::scheduleBatch() {
    if (batchScheduled_) return;
    batchScheduled_ = true;
    AliveToken::Guard life = alive_.guard();
    batch_ = backends_.queue.postAfter(kBatchDelay, [this, life] {
        if (!life) return;
        batchScheduled_ = false;
        readPending();
    });
}

void ClaudeActivityService::readPending() {
    std::set<fs::path> paths = std::move(pending_);
    pending_.clear();
    if (rereadAll_)
        for (const auto& [path, offset] : offsets_) paths.insert(path);
    rereadAll_ = false;
    read(paths);
}

void ClaudeActivityService::read(const std::set<std::filesystem::path>& paths) {
    for (const fs::path& path : paths)
        if (consume(path, true, false)) pending_.insert(path);
    updateActivity();
    if (!pending_.empty()) scheduleBatch();
}

bool ClaudeActivityService::consume(const std::filesystem::path& path, bool alert, bool skipFirstLine) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    const uint64_t end = length > 0 ? static_cast<uint64_t>(length) : 0;

    const auto stored = offsets_.find(path);
    uint64_t offset = stored == offsets_.end() ? 0 : stored->second;
    if (end < offset) {
        // Truncated or replaced by a shorter file: read it again from the
        // start, without the line carried from its old content.
        offset = 0;
        partial_.erase(path);
        skipping_.erase(path);
    }
    if (end <= offset) return false;

    const uint64_t wanted = std::min(end - offset, kReadCap);
    std::string bytes(wanted, '\0');
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(bytes.data(), static_cast<std::streamsize>(wanted));
    const auto got = static_cast<uint64_t>(std::max<std::streamsize>(file.gcount(), 0));
    bytes.resize(got);
    offsets_[path] = offset + got;

    std::string data;
    if (auto carried = partial_.find(path); carried != partial_.end()) {
        data = std::move(carried->second);
        partial_.erase(carried);
        data += bytes;
    } else {
        data = std::move(bytes);
    }

    std::string_view rest = data;
    if (skipping_.contains(path)) {
        const size_t feed = rest.find('\n');
        if (feed == std::string_view::npos) return offset + got < end;
        rest.remove_prefix(feed + 1);
        skipping_.erase(path);
    }

    const size_t lastFeed = rest.rfind('\n');
    const std::string_view lines =
        lastFeed == std::string_view::npos ? std::string_view() : rest.substr(0, lastFeed + 1);
    const std::string_view tail = lastFeed == std::string_view::npos ? rest : rest.substr(lastFeed + 1);
    if (tail.size() > kMaxPartialLine)
        skipping_.insert(path);
    else if (!tail.empty())
        partial_[path] = std::string(tail);

    const std::string session = sessionID(path);
    const Date now = backends_.queue.now();
    ClaudeSessionTracker tracker = tracker_.value();
    std::vector<ClaudeChange> changes;
    bool first = true;
    for (size_t start = 0; start < lines.size();) {
        const size_t feed = lines.find('\n', start);
        const std::string_view line = lines.substr(start, feed - start);
        start = feed + 1;
        if (std::exchange(first, false) && skipFirstLine) continue;
        const auto event = ClaudeActivitySupport::event(line, now);
        if (!event) continue;
        auto caused = tracker.apply(*event, session);
        if (alert) changes.insert(changes.end(), caused.begin(), caused.end());
    }
    if (!(tracker == tracker_.value())) tracker_.set(std::move(tracker));
    for (const ClaudeChange& change : changes) handle(change);
    return offset + got < end;
}

void ClaudeActivityService::expire() {
    ClaudeSessionTracker tracker = tracker_.value();
    const auto changes = tracker.expire(backends_.queue.now());
    if (!changes.empty()) tracker_.set(std::move(tracker));
    for (const ClaudeChange& change : changes) handle(change);
    updateActivity();
}

void ClaudeActivityService::handle(const ClaudeChange& change) {
    const auto* finished = std::get_if<ClaudeChange::Finished>(&change.value);
    if (!finished || !finished->notify) return;
    Log::app().info("claude: turn finished after %ld s", ClaudeActivitySupport::wholeSeconds(finished->duration));
    if (backends_.settings.claudeDoneSound.value()) backends_.sounds.play(kDoneSound);

    const std::string elapsed = ClaudeActivitySupport::formatElapsed(finished->duration);
    const std::string text = finished->project ? *finished->project + " \u00B7 " + elapsed : elapsed;
    auto activity = std::make_shared<LiveActivity>();
    activity->id = kDoneWingID;
    activity->sectionID = kSectionID;
    activity->wingWidth = WingMetrics::wingWidth(text, 64, 140);
    activity->leading = [] { return WingContent::icon("checkmark.circle.fill", WingTint::systemGreen()); };
    activity->trailing = [text] { return WingContent::text(text, WingTint::systemGreen()); };
    backends_.activities.post(std::move(activity), ActivityPriority::alert, kDoneSeconds);
}

void ClaudeActivityService::updateActivity() {
    if (backends_.settings.claudeActivity.value() && tracker_.value().headline()) {
        auto activity = std::make_shared<LiveActivity>();
        activity->id = kWingID;
        activity->sectionID = kSectionID;
        activity->wingWidth = kWingWidth;
        activity->leading = [] { return WingContent::custom(kWorkingIconKind); };
        activity->trailing = [] { return WingContent::custom(kElapsedTextKind); };
        backends_.activities.post(std::move(activity), ActivityPriority::ongoing);
        return;
    }
    if (backends_.activities.activity(kWingID)) backends_.activities.end(kWingID);
}

std::optional<std::string> ClaudeActivityService::workingText(Date now) const {
    const auto headline = tracker_.value().headline();
    if (!headline) return std::nullopt;
    const std::string elapsed = ClaudeActivitySupport::formatElapsed(now.secondsSince(headline->since));
    if (headline->count == 1) return elapsed;
    return std::to_string(headline->count) + " \u00B7 " + elapsed;
}
