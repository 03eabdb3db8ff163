#include "Services/Shelf/ShelfService.h"

#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shell/AppPaths.h"
#include "Settings/SettingsStore.h"

#include "Platform/HomeFolder.h"
#include "Platform/LocalFiles.h"
#include "Platform/Log.h"
#include "Platform/RandomUUID.h"
#include "Platform/ThisProcess.h"

#include "IslandCore/Foundation/PathSupport.h"
#include "IslandCore/Shelf/ShelfSupport.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr double kExpiryInterval = 300;
constexpr double kExpiryTolerance = 60;
constexpr std::int64_t kThumbnailPixels = 192;  // 96 points at scale 2

std::set<std::string> entryNames(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

std::string padded(long value, int width) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string digits(buffer, end);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

std::string realPath(const fs::path& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

bool existsAt(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

}  // namespace

struct ShelfService::ScanResult {
    std::map<UUID, ShelfItem> healed;
    ItemIDs missing;
};

ShelfService::ShelfService(Backends backends)
    : backends_(std::move(backends)), store_(backends_.supportFolder / "shelf.json", kSizeLimit) {
    // Texts opened in an earlier run are no longer needed.
    if (LocalFiles::isPrivateFolder(backends_.openedTextFolder)) {
        std::error_code error;
        for (fs::directory_iterator it(backends_.openedTextFolder, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
}

ShelfService::~ShelfService() {
    // The quit's last try of a save that failed.
    saveRetry_.flush();
    alive_.expire();
    expiryTimer_.cancel();
    stopping_ = true;
    for (const auto& job : jobs_.value()) job.cancel();
    workers_.joinAll();
    if (!jobs_.value().empty()) backends_.activities.end(kJobActivityID);
}

fs::path ShelfService::defaultOpenedTextFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return fs::path(runtime) / "Korvid" / "Opened";
    std::error_code error;
    fs::path temp = fs::temp_directory_path(error);
    if (error) temp = "/tmp";
    return temp / ("Korvid-" + std::to_string(ThisProcess::userID())) / "Opened";
}

void ShelfService::onMain(std::function<void()> work) {
    AliveToken::Guard alive = alive_.guard();
    backends_.queue.post([alive, work = std::move(work)] {
        if (alive) work();
    });
}

void ShelfService::afterDelay(double seconds, std::function<void()> work) {
    AliveToken::Guard alive = alive_.guard();
    backends_.queue.postAfter(seconds, [alive, work = std::move(work)] {
        if (alive) work();
    });
}

UUID ShelfService::newID() const { return randomUUID(); }

fs::path ShelfService::shelfFolder() const {
    const fs::path folder = backends_.supportFolder / "Shelf";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

std::set<std::string> ShelfService::allFilePaths() const {
    std::set<std::string> paths;
    for (const auto& item : items_.value())
        for (auto& path : item.filePaths()) paths.insert(std::move(path));
    return paths;
}

// ---- loading and saving

void ShelfService::load() {
    if (loaded_) return;
    loaded_ = true;

    std::vector<ShelfItem> list;
    constexpr std::string_view instead = "the shelf starts empty";
    if (auto json = store_.read(instead)) {
        if (auto decoded = ShelfItem::listFromJson(*json))
            list = std::move(*decoded);
        else
            store_.reject("not a list of shelf items", instead);
    }
    items_.set(std::move(list));
    applyExpiry();

    AliveToken::Guard alive = alive_.guard();
    backends_.settings.shelfExpiry.publisher()
        .dropFirst()
        .sink([this, alive](const ShelfExpiry&) {
            if (alive) onMain([this] { applyExpiry(); });
        })
        .store(cancellables_);
    scheduleExpiryTimer();
}

void ShelfService::save() {
    saveRetry_.saved(store_.write(ShelfItem::listToJson(items_.value()), backends_.queue.now()), backends_.queue,
                     [this, alive = alive_.guard()] {
                         if (alive) save();
                     });
}

// ---- changing the shelf

void ShelfService::add(const std::vector<ShelfItem>& newItems) {
    if (newItems.empty()) return;
    load();
    auto merge = ShelfSupport::adding(newItems, items_.value(), HomeFolder::path().string());
    items_.set(std::move(merge.items));
    deleteOwnedFiles(merge.replaced, allFilePaths());
    save();
    refreshMissing();
    scheduleExpiryTimer();
    for (const auto& item : newItems) loadThumbnail(item);
}

void ShelfService::remove(const ItemIDs& ids) { remove(ids, {}); }

void ShelfService::remove(const ItemIDs& ids, const OwnedFileDisposal& dispose) {
    std::vector<ShelfItem> removed;
    std::vector<ShelfItem> kept;
    for (const auto& item : items_.value()) (ids.contains(item.id) ? removed : kept).push_back(item);
    if (removed.empty()) return;

    items_.set(std::move(kept));
    ItemIDs selection = selection_.value();
    for (const auto& id : ids) selection.erase(id);
    if (selection != selection_.value()) selection_.set(std::move(selection));
    deleteOwnedFiles(removed, allFilePaths(), dispose);
    auto thumbnails = thumbnails_.value();
    bool droppedThumbnail = false;
    for (const auto& item : removed) droppedThumbnail |= thumbnails.erase(item.id) > 0;
    if (droppedThumbnail) thumbnails_.set(std::move(thumbnails));
    save();
    scheduleExpiryTimer();
}

void ShelfService::clearAll() {
    ItemIDs all;
    for (const auto& item : items_.value()) all.insert(item.id);
    remove(all);
}

void ShelfService::setSelection(const ItemIDs& ids) {
    ItemIDs selection;
    for (const auto& item : items_.value())
        if (ids.contains(item.id)) selection.insert(item.id);
    if (selection != selection_.value()) selection_.set(std::move(selection));
}

void ShelfService::ungroup(const UUID& id) {
    auto list = items_.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const ShelfItem& item) { return item.id == id; });
    if (it == list.end() || it->kind != ShelfItem::Kind::batch) return;
    const std::vector<ShelfItem> children = it->children.value_or(std::vector<ShelfItem>{});
    it = list.erase(it);
    list.insert(it, children.begin(), children.end());
    items_.set(std::move(list));
    if (selection_.value().contains(id)) {
        ItemIDs selection = selection_.value();
        selection.erase(id);
        selection_.set(std::move(selection));
    }
    save();
    for (const auto& child : children) loadThumbnail(child);
}

void ShelfService::select(const UUID& id, bool extend) {
    ItemIDs selection = extend ? selection_.value() : ItemIDs{};
    if (extend && selection.contains(id))
        selection.erase(id);
    else
        selection.insert(id);
    selection_.set(std::move(selection));
}

// ---- opening and notes

void ShelfService::open(const std::vector<ShelfItem>& items) {
    for (const auto& item : items) {
        for (const auto& leaf : item.leaves()) {
            switch (leaf.kind) {
            case ShelfItem::Kind::file:
            case ShelfItem::Kind::image:
                if (leaf.path) backends_.workspace.openFile(*leaf.path);
                break;
            case ShelfItem::Kind::text: {
                if (!leaf.text) break;
                const fs::path folder = backends_.openedTextFolder;
                if (!LocalFiles::makePrivateFolder(folder)) {
                    Log::app().error("Could not store shelf file: %{public}s",
                                     "the folder for opened texts is not private");
                    break;
                }
                const std::vector<std::uint8_t> bytes(leaf.text->begin(), leaf.text->end());
                if (auto file = storeIn(folder, bytes, "Text.txt")) backends_.workspace.openFile(*file);
                break;
            }
            case ShelfItem::Kind::link:
                if (leaf.text)
                    if (auto url = URL::parse(*leaf.text)) backends_.workspace.openURL(*url);
                break;
            case ShelfItem::Kind::batch: break;
            }
        }
    }
}

void ShelfService::saveTextAsFile(const ShelfItem& item, bool markdown) {
    if (!item.text) return;
    const std::vector<std::uint8_t> bytes(item.text->begin(), item.text->end());
    auto file = storeOwned(bytes, markdown ? "Note.md" : "Note.txt");
    if (!file) return;
    add({ownedFileItem(*file)});
}

std::string ShelfService::timestamped(const std::string& name) const {
    const double seconds = backends_.queue.now().secondsSince1970;
    const auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    ::localtime_r(&whole, &local);
    const std::string stamp = padded(local.tm_year + 1900, 4) + "-" + padded(local.tm_mon + 1, 2) + "-" +
                              padded(local.tm_mday, 2) + " at " + padded(local.tm_hour, 2) + "." +
                              padded(local.tm_min, 2) + "." + padded(local.tm_sec, 2);
    const std::string extension = PathSupport::pathExtension(name);
    std::string out = PathSupport::deletingPathExtension(name) + " " + stamp;
    if (!extension.empty()) out += "." + extension;
    return out;
}

std::optional<fs::path> ShelfService::storeIn(const fs::path& folder, const std::vector<std::uint8_t>& data,
                                              const std::string& name) {
    const std::string fileName = ShelfSupport::uniqueFileName(timestamped(name), entryNames(folder));
    const fs::path file = folder / fileName;
    if (!AppPaths::writeData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), file)) {
        Log::app().error("Could not store shelf file: %{public}s", fileName);
        return std::nullopt;
    }
    return file;
}

std::optional<fs::path> ShelfService::storeOwned(const std::vector<std::uint8_t>& data, const std::string& name) {
    return storeIn(shelfFolder(), data, name);
}

// ---- owned files

void ShelfService::deleteOwnedFiles(const std::vector<ShelfItem>& items, const std::set<std::string>& keeping,
                                    const OwnedFileDisposal& dispose) {
    const std::string shelf = realPath(shelfFolder());
    if (shelf.empty()) return;
    for (const auto& item : items) {
        for (const auto& leaf : item.leaves()) {
            if (!leaf.ownedCopy || !leaf.path || keeping.contains(*leaf.path)) continue;
            const std::string standard = PathSupport::standardized(*leaf.path);
            const fs::path path(standard);
            const std::string name = path.filename().string();
            if (name.empty() || name == "." || name == "..") continue;
            // Resolve the folder, not the file itself: a link in the Shelf
            // folder is removed as a link, never followed.
            const std::string parent = realPath(path.parent_path());
            if (parent.empty()) continue;
            const std::string target = parent + "/" + name;
            if (target == shelf || !PathSupport::isInside(target, shelf)) continue;

            std::error_code ignored;
            if (dispose)
                dispose(target);
            else
                fs::remove_all(target, ignored);  // removes links as links and trees without following them
            if (parent != shelf && fs::is_empty(parent, ignored) && !ignored) fs::remove(parent, ignored);
        }
    }
}

// ---- expiry

void ShelfService::applyExpiry() {
    auto result = ShelfSupport::expired(items_.value(), backends_.settings.shelfExpiry.value(), backends_.queue.now());
    if (result.removed.empty()) return;
    items_.set(std::move(result.kept));
    deleteOwnedFiles(result.removed, allFilePaths());
    save();
    scheduleExpiryTimer();
}

void ShelfService::scheduleExpiryTimer() {
    expiryTimer_.cancel();
    if (backends_.settings.shelfExpiry.value() == ShelfExpiry::off || items_.value().empty()) return;
    AliveToken::Guard alive = alive_.guard();
    expiryTimer_ = backends_.queue.scheduleRepeating(kExpiryInterval, kExpiryTolerance, [this, alive] {
        if (alive) applyExpiry();
    });
}

// ---- missing files, healing and thumbnails

bool ShelfService::heal(Bookmarks& bookmarks, ShelfItem& item) {
    if (item.kind != ShelfItem::Kind::file || !item.bookmark) return false;
    auto resolved = bookmarks.resolve(*item.bookmark);
    if (!resolved) return false;
    bool changed = false;
    const std::string path = resolved->path.string();
    if (!item.path || *item.path != path) {
        item.path = path;
        item.title = PathSupport::lastPathComponent(path);
        changed = true;
    }
    if (resolved->stale) {
        if (auto renewed = bookmarks.make(resolved->path); renewed && *renewed != *item.bookmark) {
            item.bookmark = std::move(*renewed);
            changed = true;
        }
    }
    return changed;
}

void ShelfService::refreshMissing() {
    const std::int64_t generation = ++refreshGeneration_;
    std::vector<ShelfItem> snapshot = items_.value();
    AliveToken::Guard alive = alive_.guard();
    MainQueue* queue = &backends_.queue;
    Bookmarks* bookmarks = &backends_.bookmarks;
    workers_.start([this, alive, queue, bookmarks, generation, snapshot = std::move(snapshot)] {
        auto result = std::make_shared<ScanResult>();
        for (const auto& item : snapshot) {
            ShelfItem working = item;
            if (working.children) {
                for (auto& child : *working.children)
                    if (child.kind == ShelfItem::Kind::file) heal(*bookmarks, child);
            }
            heal(*bookmarks, working);
            if (!(working == item)) result->healed[item.id] = working;

            if (working.kind == ShelfItem::Kind::file || working.kind == ShelfItem::Kind::image ||
                working.kind == ShelfItem::Kind::batch) {
                const auto paths = working.filePaths();
                if (!paths.empty() && std::none_of(paths.begin(), paths.end(), existsAt))
                    result->missing.insert(item.id);
            }
        }
        queue->post([this, alive, generation, result] {
            if (!alive || generation != refreshGeneration_) return;
            if (result->missing != missing_.value()) missing_.set(result->missing);
            if (result->healed.empty()) return;
            auto list = items_.value();
            bool changed = false;
            for (auto& item : list) {
                if (auto it = result->healed.find(item.id); it != result->healed.end()) {
                    item = it->second;
                    changed = true;
                }
            }
            if (!changed) return;
            items_.set(std::move(list));
            save();
        });
    });
}

void ShelfService::didBecomeVisible() {
    refreshMissing();
    for (const auto& item : items_.value()) loadThumbnail(item);
}

void ShelfService::loadThumbnail(const ShelfItem& item) {
    if (thumbnails_.value().contains(item.id)) return;
    std::optional<std::string> path;
    if (item.kind == ShelfItem::Kind::batch) {
        const auto paths = item.filePaths();
        if (!paths.empty()) path = paths.front();
    } else {
        path = item.path;
    }
    if (!path) return;
    AliveToken::Guard alive = alive_.guard();
    MainQueue* queue = &backends_.queue;
    const UUID id = item.id;
    backends_.thumbnails.request(*path, kThumbnailPixels, [this, alive, queue, id](std::optional<RasterImage> image) {
        if (!image || !alive) return;
        auto shared = std::make_shared<const RasterImage>(std::move(*image));
        queue->post([this, alive, id, shared] {
            if (!alive) return;
            auto thumbnails = thumbnails_.value();
            thumbnails[id] = shared;
            thumbnails_.set(std::move(thumbnails));
        });
    });
}
