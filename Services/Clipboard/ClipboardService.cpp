#include "Services/Clipboard/ClipboardService.h"

#include "IslandCore/Clipboard/ClipboardHistoryParser.h"
#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "IslandCore/Foundation/URIList.h"
#include "IslandCore/Foundation/UnicodeText.h"
#include "IslandCore/Shelf/ShelfSupport.h"
#include "Platform/AtomicFile.h"
#include "Platform/Crypto.h"
#include "Platform/Log.h"
#include "Platform/OwnSaves.h"
#include "Platform/OwnedFile.h"
#include "Platform/RandomUUID.h"
#include "Services/Clipboard/PasteController.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shelf/ShelfService.h"
#include "Settings/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr mode_t kFileMode = 0600;

// "<key>.png.incoming" and "<key>.png.incoming-<n>": the file a capture of
// an image kept under a name without its process's id, which only earlier
// versions gave it. No process of this one writes such a file; a capture's
// file and every temporary file carry the id of their process (AtomicFile's
// temporary names) and go by AtomicFile's rule for stale temporaries.
bool isLeftCaptureFile(const std::string& name) {
    const auto png = name.find(".png.");
    if (png == std::string::npos || !ClipboardService::isImageFileName(name.substr(0, png + 4))) return false;
    const std::string_view rest = std::string_view(name).substr(png + 5);
    constexpr std::string_view incoming = "incoming";
    if (!rest.starts_with(incoming)) return false;
    const std::string_view number = rest.substr(incoming.size());
    return number.empty() ||
           (number.size() > 1 && number[0] == '-' &&
            std::all_of(number.begin() + 1, number.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// Whether `file` holds exactly `bytes`. Any thread.
bool holds(const fs::path& file, std::string_view bytes) {
    const OwnedFile::Contents contents = OwnedFile::read(file, bytes.size());
    return contents.outcome == OwnedFile::Outcome::read && contents.bytes == bytes;
}

// The content key an older history gives the image `png`, its sampled key
// ("img:" + ClipboardSupport::hashData), when the image file of that key in
// `folder` holds the very same bytes; empty otherwise. Any thread.
std::string olderKeyOfSameImage(std::string_view png, const fs::path& folder) {
    const std::string key = ClipboardSupport::hashData(png);
    if (!holds(folder / (key + ".png"), png)) return {};
    return "img:" + key;
}

// Writes `entries` to `file` as they are encoded, an entry at a time
// (ClipboardEntry::writeList through AppPaths::writeStreamed): no tree or
// string of the list is ever made. The names images took in `imageFolder`
// are made durable first, so no history on disk names an image whose name a
// crash could still undo. Answers whether the history is on disk. Any thread.
bool writeHistory(const std::vector<ClipboardEntry>& entries, const fs::path& file, std::size_t limit,
                  const fs::path& imageFolder, std::atomic<bool>& imagesUnsynced,
                  const std::function<void(const std::vector<ClipboardEntry>&)>& encoding) {
    // A folder that cannot be flushed is left as AtomicFile leaves one after
    // its rename: the disk's own failure, which nothing here can mend.
    if (imagesUnsynced.exchange(false)) AtomicFile::syncFolder(imageFolder);
    if (encoding) encoding(entries);
    return AppPaths::writeStreamed(
        file,
        [&entries](AppPaths::StreamedWrite& out) {
            if (ClipboardEntry::writeList(entries, [&out](std::string_view bytes) { out.write(bytes); })) out.mended();
        },
        kFileMode, limit);
}

// An image file's bytes; none when it is missing or cannot be used.
std::optional<std::vector<std::uint8_t>> readImage(const fs::path& path) {
    OwnedFile::Contents contents = OwnedFile::read(path, ClipboardService::kMaxPNGBytes);
    if (contents.outcome != OwnedFile::Outcome::read) return std::nullopt;
    return std::vector<std::uint8_t>(contents.bytes.begin(), contents.bytes.end());
}

}  // namespace

// What the saves of the history tell the service, shared with the thread that
// writes them.
struct ClipboardService::SaveProgress {
    // An image took its entry's name since the Clipboard folder was last
    // flushed: the next save flushes it before the history goes to disk.
    std::atomic<bool> imagesUnsynced{false};
    // The number of the last save whose history is on disk (0: none yet).
    std::atomic<std::int64_t> written{0};
    // The number of the last save that failed (0: none yet): its history, or
    // an image it names, is not on disk.
    std::atomic<std::int64_t> failed{0};

    void wrote(std::int64_t number) {
        std::int64_t seen = written.load();
        while (seen < number && !written.compare_exchange_weak(seen, number)) {
        }
    }
    void ended(std::int64_t number, Saved saved) {
        if (saved.history) wrote(number);
        if (!saved.whole()) failed.store(number);
    }
};

// An image recorded while its file could not be written: its bytes, held
// until a save writes the file. `written` is set by the save that wrote it,
// on its thread; the main queue lets the bytes go after that.
struct ClipboardService::HeldImage {
    ImageData bytes;
    std::atomic<bool> written{false};
};

// A history read on a thread of its own. The thread owns what it reads with (a
// copy of the store file, the chunk callback) and touches nothing of the
// service, so a quit never has to wait for it: the service cancels it, waits a
// moment for it to end (it stops before its next chunk, well within that), and
// else lets it go; a read let go ends on its own and hands nothing back.
struct ClipboardService::HistoryRead {
    static constexpr auto kEndWait = std::chrono::milliseconds(100);

    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool running = true;
    // Where the result goes; none once the service let go of the read. Held
    // under `mutex` while the result is posted.
    MainQueue* queue = nullptr;

    // Stops the read: nothing of it reaches the service from now on. Waits
    // up to kEndWait for the thread to end.
    void letGo() {
        cancelled.store(true);
        std::unique_lock lock(mutex);
        queue = nullptr;
        ended.wait_for(lock, kEndWait, [this] { return !running; });
    }
};

ClipboardService::ClipboardService(Backends backends)
    : backends_(std::move(backends)),
      store_(backends_.supportFolder / "clipboard.json", StoreFile::kUnbounded, kFileMode),
      saveProgress_(std::make_shared<SaveProgress>()) {
    lastChangeCount_ = backends_.pasteboard.changeCount();
}

ClipboardService::~ClipboardService() {
    alive_.expire();
    autoClearWork_.cancel();
    saveWork_.cancel();
    saveRetry_.cancel();
    capture_.cancel();
    cancelLoading();
    // The saves handed over end before the service does, a failed one is
    // tried once more, and the images their histories no longer name go
    // with them.
    saveFailedAtTheEnd();
    removeSavedImages();
}

bool ClipboardService::isImageFileName(const std::string& name) {
    // ^[0-9]+-([0-9a-f]{64}|[0-9a-f]{16})\.png$
    const auto dash = name.find('-');
    if (dash == std::string::npos || dash == 0) return false;
    if (!std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dash),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::string rest = name.substr(dash + 1);
    if (rest.size() < 4 || !rest.ends_with(".png")) return false;
    const std::size_t digits = rest.size() - 4;
    if (digits != 64 && digits != 16) return false;
    return std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(digits),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string ClipboardService::imageKey(std::string_view png) {
    const std::string digest = Crypto::sha256Hex(png);
    if (digest.empty()) return {};
    return std::to_string(png.size()) + "-" + digest;
}

// ---- lifecycle

void ClipboardService::start() {
    beginLoading();
    if (started_) return;
    started_ = true;
    lastChangeCount_ = backends_.pasteboard.changeCount();
    AliveToken::Guard alive = alive_.guard();
    // Where the window system announces changes, each is looked at as it
    // comes; elsewhere the change count is polled.
    changes_ = backends_.pasteboard.watchChanges([this, alive] {
        if (alive) poll();
    });
    if (!changes_.isActive())
        timer_ = backends_.mainQueue.scheduleRepeating(kPollInterval, kPollTolerance, [this, alive] {
            if (alive) poll();
        });
    observers_.push_back(backends_.session.sleepChanges().sink([this](bool sleeping) {
        if (sleeping && backends_.settings.clipboardClearOnSleep.value()) clearForSession();
    }));
    observers_.push_back(backends_.session.lockChanges().sink([this](bool locked) {
        if (locked && backends_.settings.clipboardClearOnLock.value()) clearForSession();
    }));
}

void ClipboardService::stop() {
    started_ = false;
    changes_.cancel();
    timer_.reset();
    autoClearWork_.cancel();
    autoClearWork_ = WorkItem();
    observers_.clear();
    // The copy being read is not recorded; its reading ends by itself.
    capture_.cancel();
    capture_ = Cancellable();
    capturing_ = false;
    captureAgain_.reset();
    cancelLoading();
    const std::int64_t begun = savesBegun_;
    flushSave(/*atQuit=*/true);
    if (savesBegun_ != begun) stopSave_ = savesBegun_;
}

ClipboardService::History ClipboardService::readHistory(StoreFile& store, const std::atomic<bool>* cancelled,
                                                        const std::function<void(std::size_t)>& chunkRead) {
    constexpr std::string_view instead = "the history starts empty";
    ClipboardHistoryParser parser;
    switch (store.readStream(instead, parser, cancelled, chunkRead)) {
    case StoreFile::StreamOutcome::parsed: return {parser.takeEntries(), true};
    case StoreFile::StreamOutcome::missing: return {std::nullopt, true};
    case StoreFile::StreamOutcome::refused: store.reject("not a clipboard history", instead); break;
    case StoreFile::StreamOutcome::unusable:
    case StoreFile::StreamOutcome::cancelled: break;
    }
    return {};
}

void ClipboardService::load() {
    if (loaded_) return;
    cancelLoading();
    finishLoading(readHistory(store_, nullptr, backends_.historyChunkRead));
}

void ClipboardService::beginLoading() {
    if (loaded_ || loading_) return;
    if (!backends_.loadInBackground) {
        load();
        return;
    }
    auto read = std::make_shared<HistoryRead>();
    read->queue = &backends_.mainQueue;
    AliveToken::Guard alive = alive_.guard();
    auto reader = [this, read, alive, store = store_, chunkRead = backends_.historyChunkRead]() mutable {
        auto history = std::make_shared<History>(readHistory(store, &read->cancelled, chunkRead));
        std::lock_guard lock(read->mutex);
        read->running = false;
        read->ended.notify_all();
        if (!read->queue || read->cancelled.load()) return;
        // What the read learnt of the file (kept aside when unusable) goes
        // back with the entries.
        read->queue->post([this, read, alive, store = std::move(store), history] {
            if (!alive || read->cancelled.load()) return;
            store_ = store;
            finishLoading(std::move(*history));
        });
    };
    try {
        std::thread(std::move(reader)).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the history is read here and now.
        load();
        return;
    }
    read_ = std::move(read);
    loading_ = true;
}

void ClipboardService::cancelLoading() {
    if (read_) read_->letGo();
    read_.reset();
    loading_ = false;
}

void ClipboardService::finishLoading(History history) {
    loading_ = false;
    read_.reset();
    loaded_ = true;
    if (history.entries) setEntries(std::move(*history.entries));
    removeLeftFiles(history.whole);
    if (changes_.isActive()) poll();
}

// ---- capture

void ClipboardService::poll() {
    // Nothing is recorded before the history is there: the change waits for
    // the poll after, or (with announced changes) for the history's arrival.
    if (!loaded_) return;
    const std::int64_t n = backends_.pasteboard.changeCount();
    if (n == lastChangeCount_) return;
    lastChangeCount_ = n;
    const bool own = ownChangeCounts_.count(n) > 0;
    // Our counts at or below this one can never be met again.
    ownChangeCounts_.erase(ownChangeCounts_.begin(), ownChangeCounts_.upper_bound(n));
    if (own) return;
    if (!backends_.settings.clipboardEnabled.value() || backends_.settings.clipboardPaused.value()) return;
    capture(n);
}

// An image read for a copy, in a file of its own until the copy is recorded
// (a temporary name of this process's, "<key>.png.tmp-<pid>-<n>", which the
// start-up clean-up spares while the process runs): only then does it take
// its entry's name, on the main queue, so no other entry's removal meanwhile
// can take it away. A copy that is not recorded takes its file with it.
class ClipboardService::IncomingImage {
public:
    IncomingImage(fs::path file, std::string name) : file_(std::move(file)), name_(std::move(name)) {}
    ~IncomingImage() { discard(); }
    IncomingImage(IncomingImage&& other) noexcept
        : file_(std::exchange(other.file_, fs::path())), name_(std::move(other.name_)) {}
    IncomingImage& operator=(IncomingImage&& other) noexcept {
        if (this != &other) {
            discard();
            file_ = std::exchange(other.file_, fs::path());
            name_ = std::move(other.name_);
        }
        return *this;
    }
    IncomingImage(const IncomingImage&) = delete;
    IncomingImage& operator=(const IncomingImage&) = delete;

    // The entry's file name ("<key>.png").
    const std::string& name() const { return name_; }
    // Gives the file its entry's name in `folder`, replacing a file of that
    // name; false (and the file removed) when it cannot.
    bool place(const fs::path& folder) {
        if (file_.empty()) return false;
        std::error_code error;
        fs::rename(file_, folder / name_, error);
        if (error) {
            AppPaths::logWriteFailure(folder / name_, error.message());
            discard();
            return false;
        }
        file_.clear();
        return true;
    }

private:
    void discard() {
        if (file_.empty()) return;
        std::error_code error;
        fs::remove(file_, error);
        file_.clear();
    }

    fs::path file_;
    std::string name_;
};

struct ClipboardService::Copy {
    // What to record; none: nothing (ignored, empty, too large, unreadable).
    std::optional<ClipboardEntry> entry;
    // Whether every answer it needed came whole: none was lost to a change
    // of the clipboard.
    bool whole = false;
    // An image entry's file, until the entry is recorded.
    std::optional<IncomingImage> image;
    // An image entry's bytes when its file could not be written: held once
    // the entry is recorded, unless the file of its name holds them already
    // (`onDisk`, when it was read) and is still there then.
    ImageData unwritten;
    bool onDisk = false;
    // The content key an older history gives the same image (its sampled
    // key, confirmed by the bytes); empty when there is none.
    std::string sameContent;
};

void ClipboardService::capture(std::int64_t changeCount) {
    // One capture at a time: a change that comes meanwhile ends the reading
    // of the copy before it (which keeps nothing) and is captured after it.
    if (capturing_) {
        captureAgain_ = changeCount;
        return;
    }
    // Whether to record is decided from the offered names and the source alone:
    // nothing of an ignored copy is asked for. The reads go to the offer
    // these types were listed from, and to no later one.
    const std::optional<std::string> source =
        backends_.frontmostApplicationID ? backends_.frontmostApplicationID() : std::nullopt;
    const auto& excludedList = backends_.settings.clipboardExcludedApps.value();
    std::set<std::string> excluded(excludedList.begin(), excludedList.end());
    auto copy = std::make_shared<Copy>();
    capturing_ = true;
    const std::int64_t number = ++captureNumber_;
    AliveToken::Guard alive = alive_.guard();
    Cancellable handle = backends_.pasteboard.read(
        [copy, source, excluded = std::move(excluded), folder = imageFolder()](PasteboardReader& reader) {
            *copy = readCopy(reader, source, excluded, folder);
        },
        [this, alive, copy, changeCount] {
            if (!alive) return;
            capturing_ = false;
            capture_ = Cancellable();
            record(*copy, changeCount);
            if (const auto again = std::exchange(captureAgain_, std::nullopt); again && started_) capture(*again);
        });
    // A pasteboard may finish at once (and a capture after it begin).
    if (capturing_ && captureNumber_ == number) capture_ = std::move(handle);
}

ClipboardService::Copy ClipboardService::readCopy(PasteboardReader& reader, const std::optional<std::string>& source,
                                                  const std::set<std::string>& excluded, const fs::path& imageFolder) {
    Copy copy;
    const std::vector<std::string> types = reader.types();
    if (types.empty() || ClipboardSupport::shouldIgnore(types, source, excluded)) return copy;

    const auto offers = [&types](const char* type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    std::vector<std::string> paths;
    if (offers(PasteboardType::fileURL))
        if (auto list = reader.data(PasteboardType::fileURL, ClipboardSupport::kMaxFileListBytes))
            paths = filePathsOf(*list);
    // Files win over everything else: their names as text are not needed.
    std::optional<std::string> string;
    if (paths.empty() && offers(PasteboardType::string))
        if (auto bytes = reader.data(PasteboardType::string, kMaxTextBytes))
            string =
                UnicodeText::validUTF8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));

    ClipboardEntry entry;
    std::optional<std::vector<std::uint8_t>> png;
    if (!paths.empty()) {
        entry.kind = ClipboardEntry::Kind::files;
        std::vector<std::string> keyed{"files"};
        keyed.insert(keyed.end(), paths.begin(), paths.end());
        entry.contentHash = ClipboardSupport::hash(keyed);
        entry.filePaths = std::move(paths);
    } else {
        // Text that is not a link wins over an image.
        const bool plainText = string && !ShelfSupport::linkURL(*string);
        if (!plainText) png = imageData(reader, types);
        if (!png) {
            if (!string || ShelfSupport::isBlank(*string) || string->size() > kMaxTextBytes) return copy;
            entry.kind = ShelfSupport::linkURL(*string) ? ClipboardEntry::Kind::link : ClipboardEntry::Kind::text;
            entry.text = *string;
            entry.contentHash = ClipboardSupport::hash(std::vector<std::string>{*string});
        }
    }
    // An answer refused, cut short or never asked for as another owner took
    // the clipboard may leave out a part of this copy: it is not recorded.
    // Answers that came whole are its owner's alone, so a copy with none lost
    // is recorded, and the new owner's copy after it, when it is seen.
    copy.whole = !reader.lostToChange();
    if (!copy.whole) return copy;
    if (png) {
        // Named by a digest of all its bytes: one name, one image.
        const std::string_view data(reinterpret_cast<const char*>(png->data()), png->size());
        const std::string key = imageKey(data);
        if (key.empty()) return copy;
        const std::string name = key + ".png";
        ensureFolder(imageFolder);
        const fs::path incoming = AtomicFile::temporaryPath(imageFolder / name);
        copy.sameContent = olderKeyOfSameImage(data, imageFolder);
        // A write that fails (a full disk) loses nothing: the entry is
        // recorded all the same, and its bytes are held until there is room.
        if (AppPaths::writeData(data, incoming, kFileMode)) {
            copy.image.emplace(incoming, name);
        } else {
            copy.onDisk = holds(imageFolder / name, data);
            copy.unwritten = std::make_shared<const std::vector<std::uint8_t>>(std::move(*png));
        }
        entry.kind = ClipboardEntry::Kind::image;
        entry.imageFile = name;
        entry.contentHash = "img:" + key;
    }
    entry.sourceBundleID = source;
    copy.entry = std::move(entry);
    return copy;
}

void ClipboardService::record(Copy& copy, std::int64_t changeCount) {
    if (!copy.entry || !copy.whole || !started_) return;
    if (!backends_.settings.clipboardEnabled.value() || backends_.settings.clipboardPaused.value()) return;
    // A file under the same name holds the same bytes, unless it was damaged: it is replaced.
    if (copy.image) {
        if (!copy.image->place(ensureImageFolder())) return;
        saveProgress_->imagesUnsynced.store(true);
        // Bytes held for the name are on disk now.
        release(copy.image->name());
    }
    ClipboardEntry entry = *copy.entry;
    if (copy.unwritten) {
        std::error_code error;
        if (!copy.onDisk || !fs::exists(imageFolder() / *entry.imageFile, error))
            hold(*entry.imageFile, std::move(copy.unwritten));
    }
    // The file was written anew: the cached bytes under its name are not its own.
    if (entry.imageFile)
        imageCache_.remove_if([&](const auto& cached) {
            if (cached.first != *entry.imageFile) return false;
            imageCacheBytes_ -= cached.second->size();
            return true;
        });
    entry.id = randomUUID();
    entry.copiedAt = backends_.mainQueue.now();
    entry.isPinned = false;
    insert(entry, copy.sameContent);
    scheduleAutoClear(changeCount);
}

std::optional<std::vector<std::uint8_t>> ClipboardService::imageData(PasteboardReader& reader,
                                                                     const std::vector<std::string>& types) {
    const auto offers = [&types](const char* type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    if (offers(PasteboardType::png))
        if (auto png = reader.data(PasteboardType::png, kMaxPNGBytes); png && png->size() <= kMaxPNGBytes) return png;
    if (offers(PasteboardType::tiff))
        if (auto tiff = reader.data(PasteboardType::tiff, kMaxTIFFBytes); tiff && tiff->size() <= kMaxTIFFBytes) {
            if (auto png = reader.pngFromTIFF(*tiff); png && png->size() <= kMaxPNGBytes) return png;
        }
    return std::nullopt;
}

std::vector<std::string> ClipboardService::filePathsOf(const std::vector<std::uint8_t>& uriList) {
    std::vector<std::string> paths;
    for (const auto& path :
         URIList::filePaths(std::string_view(reinterpret_cast<const char*>(uriList.data()), uriList.size())))
        paths.push_back(UnicodeText::validUTF8(path.string()));
    return paths;
}

// ---- the list and its file

void ClipboardService::insert(const ClipboardEntry& entry, std::string_view sameContent) {
    auto result =
        ClipboardSupport::inserting(entry, entries_.value(), backends_.settings.clipboardLimit.value(), sameContent);
    setEntries(std::move(result.list));
    // An image that was leaving is the entry's again.
    if (entry.imageFile)
        std::erase_if(leavingImages_, [&](const LeavingImage& leaving) { return leaving.name == *entry.imageFile; });
    leaveImages(result.evicted);
    scheduleSave();
}

void ClipboardService::setEntries(std::vector<ClipboardEntry> list) {
    searchIndex_.forgetAllBut(list);
    entries_.set(std::move(list));
    scheduleIndexing();
}

void ClipboardService::scheduleIndexing() {
    if (indexing_) return;
    indexing_ = true;
    AliveToken::Guard alive = alive_.guard();
    backends_.mainQueue.post([this, alive] {
        if (!alive) return;
        indexing_ = false;
        if (!searchIndex_.foldMissing(entries_.value(), kIndexBytesPerTurn)) scheduleIndexing();
    });
}

std::vector<std::size_t> ClipboardService::search(std::string_view query) {
    return searchIndex_.search(entries_.value(), query);
}

void ClipboardService::removeLeftFiles(bool historyWhole) {
    // A capture's file or a temporary file whose process no longer runs was
    // left by a capture or write that never ended (the process was killed);
    // one of a process that runs may still be renamed, and stays. An image
    // no entry names was recorded after the last save, which a kill cut off;
    // it goes only when the whole history was read (or there is none) and no
    // history kept aside may name it.
    AtomicFile::removeStaleTemporaries(imageFolder());
    const bool imagesKnown = historyWhole && !keepsHistoryAside();
    std::set<std::string> named;
    for (const auto& entry : entries_.value())
        if (entry.imageFile) named.insert(*entry.imageFile);
    std::error_code error;
    for (fs::directory_iterator it(imageFolder(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        const bool left = isImageFileName(name) ? imagesKnown && !named.count(name) : isLeftCaptureFile(name);
        if (!left) continue;
        std::error_code removal;
        fs::remove(it->path(), removal);
    }
}

bool ClipboardService::keepsHistoryAside() const {
    // The name OwnedFile::moveAside gives a store's file that could not be used.
    const std::string aside = historyFile().filename().string() + ".unreadable-";
    std::error_code error;
    for (fs::directory_iterator it(backends_.supportFolder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().starts_with(aside)) return true;
    return false;
}

void ClipboardService::leaveImages(const std::vector<ClipboardEntry>& gone) {
    std::set<std::string> kept;
    for (const auto& entry : entries_.value())
        if (entry.imageFile) kept.insert(*entry.imageFile);
    for (const auto& entry : gone) {
        if (!entry.imageFile || kept.count(*entry.imageFile) || !isImageFileName(*entry.imageFile)) continue;
        // The next save begun writes the first history without the entry
        // (a save under way may yet write the file of an image held).
        leavingImages_.push_back({*entry.imageFile, savesBegun_ + 1});
        const std::string name = *entry.imageFile;
        release(name);
        imageCache_.remove_if([&](const auto& cached) {
            if (cached.first != name) return false;
            imageCacheBytes_ -= cached.second->size();
            return true;
        });
    }
}

void ClipboardService::removeSavedImages() {
    const std::int64_t written = saveProgress_->written.load();
    const auto saved = [written](const LeavingImage& leaving) { return leaving.save <= written; };
    if (std::none_of(leavingImages_.begin(), leavingImages_.end(), saved)) return;
    std::set<std::string> named;
    for (const auto& entry : entries_.value())
        if (entry.imageFile) named.insert(*entry.imageFile);
    const fs::path folder = imageFolder();
    for (const auto& leaving : leavingImages_) {
        if (!saved(leaving) || named.count(leaving.name)) continue;
        std::error_code error;
        fs::remove(folder / leaving.name, error);
    }
    std::erase_if(leavingImages_, saved);
}

void ClipboardService::scheduleSave() {
    unsaved_ = true;
    AliveToken::Guard alive = alive_.guard();
    saveWork_.changed(backends_.mainQueue, kSaveDelay, [this, alive] {
        if (alive) flushSave();
    });
}

void ClipboardService::flushSave(bool atQuit) {
    saveWork_.cancel();
    if (!loaded_ || !unsaved_) return;
    unsaved_ = false;
    // Moving a file that could not be used aside, before anything replaces
    // it, is part of the save.
    const OwnSaves::Scope saving;
    const std::int64_t number = ++savesBegun_;
    if (!store_.moveKeptFileAside(backends_.mainQueue.now())) {
        saveProgress_->ended(number, Saved{false, true});
        return saveEnded(number, false);
    }
    // The images held share their bytes: taking them copies none.
    HeldImages held(heldImages_.begin(), heldImages_.end());
    if (!backends_.saveInBackground) {
        const Saved saved = writeSave(entries_.value(), held, atQuit, store_.path(), store_.sizeLimit(), imageFolder(),
                                      saveProgress_->imagesUnsynced, backends_.historyEncoding);
        saveProgress_->ended(number, saved);
        return saveEnded(number, saved.whole());
    }
    // The list handed over shares its entries' texts and file lists: taking
    // it copies none of them, however long the history.
    saver_.save([this, alive = alive_.guard(), queue = backends_.mainQueue.poster(), number, progress = saveProgress_,
                 entries = entries_.value(), held = std::move(held), atQuit, file = store_.path(),
                 limit = store_.sizeLimit(), folder = imageFolder(), encoding = backends_.historyEncoding] {
        const Saved saved = writeSave(entries, held, atQuit, file, limit, folder, progress->imagesUnsynced, encoding);
        progress->ended(number, saved);
        queue.post([this, alive, number, whole = saved.whole()] {
            if (alive) saveEnded(number, whole);
        });
    });
}

ClipboardService::Saved ClipboardService::writeSave(const std::vector<ClipboardEntry>& entries, const HeldImages& held,
                                                    bool evenWithoutImages, const fs::path& file, std::size_t limit,
                                                    const fs::path& imageFolder, std::atomic<bool>& imagesUnsynced,
                                                    const HistoryEncoding& encoding) {
    // Each write is atomic, and makes the file's name durable before it
    // answers: a history written after it never names a file a crash undoes.
    bool images = true;
    for (const auto& [name, image] : held) {
        if (image->written.load()) continue;
        const std::vector<std::uint8_t>& bytes = *image->bytes;
        if (AppPaths::writeData(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                imageFolder / name, kFileMode))
            image->written.store(true);
        else
            images = false;
    }
    // The history waits for the files of the images it names, but at the quit.
    if (!images && !evenWithoutImages) return Saved{false, false};
    return Saved{writeHistory(entries, file, limit, imageFolder, imagesUnsynced, encoding), images};
}

void ClipboardService::saveEnded(std::int64_t number, bool whole) {
    letWrittenImagesGo();
    removeSavedImages();
    // A save begun since holds a newer history: its outcome is the one that counts.
    if (number != savesBegun_) return;
    if (!whole) unsaved_ = true;
    AliveToken::Guard alive = alive_.guard();
    saveRetry_.saved(whole, backends_.mainQueue, [this, alive] {
        if (alive) flushSave();
    });
}

void ClipboardService::saveFailedAtTheEnd() {
    saver_.flush();
    // The last save failed and was not the try of stop() (whose outcome the
    // main queue may never hear at a quit): one more try, here and now, which
    // writes the history even when an image it names cannot be.
    const std::int64_t last = saveProgress_->failed.load();
    if (last == 0 || last != savesBegun_ || last == stopSave_) return;
    const OwnSaves::Scope saving;
    if (!store_.moveKeptFileAside(backends_.mainQueue.now())) return;
    const std::int64_t number = ++savesBegun_;
    const HeldImages held(heldImages_.begin(), heldImages_.end());
    if (writeSave(entries_.value(), held, true, store_.path(), store_.sizeLimit(), imageFolder(),
                  saveProgress_->imagesUnsynced, backends_.historyEncoding)
            .history)
        saveProgress_->wrote(number);
}

// ---- images held until their files are written

void ClipboardService::hold(const std::string& name, ImageData bytes) {
    if (heldImages_.count(name)) return;  // the same bytes, under the same name
    if (heldBytes_ + bytes->size() > backends_.heldImageBytes) {
        if (!toldUnheld_)
            Log::app().error(
                "%{public}s is recorded without its file: the images waiting for room on the disk "
                "take all the memory kept for them; so is every image copied before they are written",
                name);
        toldUnheld_ = true;
        return;
    }
    heldBytes_ += bytes->size();
    auto held = std::make_shared<HeldImage>();
    held->bytes = std::move(bytes);
    heldImages_.emplace(name, std::move(held));
}

void ClipboardService::release(const std::string& name) {
    const auto found = heldImages_.find(name);
    if (found == heldImages_.end()) return;
    heldBytes_ -= found->second->bytes->size();
    heldImages_.erase(found);
    if (heldImages_.empty()) toldUnheld_ = false;
}

void ClipboardService::letWrittenImagesGo() {
    for (auto it = heldImages_.begin(); it != heldImages_.end();) {
        if (!it->second->written.load()) {
            ++it;
            continue;
        }
        // On disk: its bytes are what the cache would read back.
        cacheImage(it->first, it->second->bytes);
        heldBytes_ -= it->second->bytes->size();
        it = heldImages_.erase(it);
    }
    if (heldImages_.empty()) toldUnheld_ = false;
}

// ---- clearing the desktop clipboard

void ClipboardService::scheduleAutoClear(std::int64_t changeCount) {
    autoClearWork_.cancel();
    autoClearWork_ = WorkItem();
    const double delay = backends_.settings.clipboardAutoClear.value();
    if (!(delay > 0)) return;
    AliveToken::Guard alive = alive_.guard();
    autoClearWork_ = backends_.mainQueue.postAfter(delay, [this, alive, changeCount] {
        if (!alive) return;
        if (backends_.pasteboard.changeCount() != changeCount) return;
        const std::int64_t cleared = backends_.pasteboard.clear();
        ownChangeCounts_.insert(cleared);
        markQuiet({cleared});
    });
}

void ClipboardService::clearForSession() {
    const std::int64_t cleared = backends_.pasteboard.clear();
    ownChangeCounts_.insert(cleared);
    markQuiet({cleared});
}

void ClipboardService::markQuiet(const std::set<std::int64_t>& counts) {
    for (auto count : counts) quietChangeCounts_.push_back(count);
    while (quietChangeCounts_.size() > kQuietCountsKept) quietChangeCounts_.pop_front();
}

// ---- actions on entries

bool ClipboardService::copy(const ClipboardEntry& entry, bool plainText) {
    auto& pasteboard = backends_.pasteboard;
    const std::int64_t cleared = pasteboard.clear();
    bool ok = false;
    PasteboardContents contents;
    switch (entry.kind) {
    case ClipboardEntry::Kind::text:
    case ClipboardEntry::Kind::link:
        contents.text = entry.text.value_or("");
        if (entry.kind == ClipboardEntry::Kind::link && !plainText)
            if (auto url = URL::parse(*contents.text)) contents.urls.push_back(*url);
        ok = true;
        break;
    case ClipboardEntry::Kind::image:
        if (auto png = image(entry)) {
            contents.png = *png;
            ok = true;
        }
        break;
    case ClipboardEntry::Kind::files:
        if (entry.filePaths)
            for (const auto& path : *entry.filePaths) contents.urls.push_back(URL::fileURL(path));
        ok = true;
        break;
    }
    ownChangeCounts_.insert(cleared);
    if (ok) ownChangeCounts_.insert(pasteboard.write(contents));

    ClipboardEntry moved = entry;
    moved.copiedAt = backends_.mainQueue.now();
    insert(moved);
    return ok;
}

void ClipboardService::choose(const ClipboardEntry& entry, bool plainText) {
    const bool direct =
        backends_.settings.clipboardDirectPaste.value() && backends_.pasteAllowed && backends_.pasteAllowed();
    if (!direct) {
        copy(entry, plainText);
        return;
    }
    if (!plainText || (!entry.text && !entry.filePaths)) {
        if (copy(entry, false)) backends_.paste.paste();
        return;
    }
    std::string paths;
    if (!entry.text)
        for (const auto& path : *entry.filePaths) paths += (paths.empty() ? "" : "\n") + path;
    const std::string& text = entry.text ? *entry.text : paths;
    AliveToken::Guard alive = alive_.guard();
    backends_.paste.pastePreservingClipboard(text, [this, alive](const std::set<std::int64_t>& counts) {
        if (!alive) return;
        ownChangeCounts_.insert(counts.begin(), counts.end());
        markQuiet(counts);
    });
}

fs::path ClipboardService::ensureImageFolder() const {
    const fs::path folder = imageFolder();
    ensureFolder(folder);
    return folder;
}

void ClipboardService::ensureFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) {
        fs::create_directories(folder, error);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    }
}

void ClipboardService::cacheImage(const std::string& name, ImageData data) {
    imageCacheBytes_ += data->size();
    imageCache_.emplace_front(name, std::move(data));
    while (imageCacheBytes_ > kImageCacheBytes && imageCache_.size() > 1) {
        imageCacheBytes_ -= imageCache_.back().second->size();
        imageCache_.pop_back();
    }
}

ClipboardService::ImageData ClipboardService::image(const ClipboardEntry& entry) {
    if (!entry.imageFile || !isImageFileName(*entry.imageFile)) return nullptr;
    const std::string& name = *entry.imageFile;
    if (const auto held = heldImages_.find(name); held != heldImages_.end()) return held->second->bytes;
    for (auto it = imageCache_.begin(); it != imageCache_.end(); ++it)
        if (it->first == name) {
            imageCache_.splice(imageCache_.begin(), imageCache_, it);
            return imageCache_.front().second;
        }
    auto bytes = readImage(ensureImageFolder() / name);
    if (!bytes || bytes->empty()) return nullptr;
    auto data = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
    cacheImage(name, data);
    return data;
}

void ClipboardService::togglePin(const ClipboardEntry& entry) {
    auto list = entries_.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.id == entry.id; });
    if (it == list.end()) return;
    it->isPinned = !it->isPinned;
    setEntries(std::move(list));
    scheduleSave();
}

void ClipboardService::remove(const ClipboardEntry& entry) {
    // `entry` may be an element of the list about to be replaced.
    const ClipboardEntry gone = entry;
    auto list = entries_.value();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.id == gone.id; }), list.end());
    setEntries(std::move(list));
    leaveImages({gone});
    scheduleSave();
}

void ClipboardService::clearHistory() {
    load();
    std::vector<ClipboardEntry> kept, removed;
    for (const auto& entry : entries_.value()) (entry.isPinned ? kept : removed).push_back(entry);
    setEntries(std::move(kept));
    leaveImages(removed);
    unsaved_ = true;
    flushSave();
}

void ClipboardService::addToShelf(const ClipboardEntry& entry) {
    ShelfService* shelf = backends_.shelf;
    if (!shelf) return;
    switch (entry.kind) {
    case ClipboardEntry::Kind::text:
    case ClipboardEntry::Kind::link:
        if (entry.text) shelf->add({shelf->textItem(*entry.text)});
        break;
    case ClipboardEntry::Kind::image: {
        if (!entry.imageFile || !isImageFileName(*entry.imageFile)) return;
        PasteboardContents contents;
        if (const auto held = heldImages_.find(*entry.imageFile); held != heldImages_.end()) {
            contents.png = *held->second->bytes;
        } else {
            auto bytes = readImage(ensureImageFolder() / *entry.imageFile);
            if (!bytes) return;
            contents.png = std::move(*bytes);
        }
        auto items = shelf->itemsFrom(contents);
        if (!items.empty()) shelf->add(items);
        break;
    }
    case ClipboardEntry::Kind::files: {
        if (!entry.filePaths || entry.filePaths->empty()) return;
        PasteboardContents contents;
        for (const auto& path : *entry.filePaths) contents.urls.push_back(URL::fileURL(path));
        auto items = shelf->itemsFrom(contents);
        if (!items.empty()) shelf->add(items);
        break;
    }
    }
}
