#pragma once

// The clipboard history: while started it looks at each change of the
// clipboard as the pasteboard announces it (X11), or every 0.5 s where changes
// are not announced, and records each change another application made as a
// ClipboardEntry (text,
// link, image or files), keeps the list in clipboard.json and image copies
// in the support folder's Clipboard folder, and empties the desktop clipboard
// when the settings ask for it (some seconds after a copy, at sleep, at
// screen lock). It puts entries back on the clipboard, pastes them through the
// PasteController, pins, deletes and clears entries and hands them to the shelf.
//
// A copy is judged from its offered types and its source before anything of it
// is read: nothing of an ignored copy is asked for, and a recorded one is
// asked for once per type it needs, never more than the size limits
// (ClipboardSupport::kMaxTextBytes …) keep. It is read through
// Pasteboard::read(), where no thread of ours waits for its owner; one copy
// at a time, a change during a capture captured once it ends. A copy is
// recorded only when no answer it needed was lost to a change of the
// clipboard (refused, cut short or never asked for as another owner took
// it); the new owner's copy is recorded after it. An image's file is
// written where it is read, under a name of the capture's own (a temporary
// name of this process, "<key>.png.tmp-<pid>-<n>"), and takes its entry's
// name only when the entry is recorded; a copy that is not recorded leaves
// no file. An image whose file cannot be written (a full disk) is recorded
// all the same: its bytes are held in memory, where copy() and image() take
// them, until a save writes the file (below); the images held take at most
// Backends::heldImageBytes in all, and one past that is recorded without its
// file, which the log says once while images are held. An image is keyed and
// named by the SHA-256 of all its bytes
// (imageKey), so two images share an entry and a file only when their bytes
// are the same. Older histories key their images by a sampled key
// (ClipboardSupport::hashData), which two different images may share: such
// an entry is taken for the same image as a copy only when its file holds
// the copy's very bytes.
//
// Changes the service makes itself are never recorded; those that only clear
// or restore the clipboard are listed in quietChangeCounts() so the copy
// toast stays silent for them.
//
// Files: clipboard.json (0600) and Clipboard/<image key>.png (folder 0700,
// files 0600). clipboard.json has no size limit of its own: the entry limit
// and the size of one copy bound it, and whatever the service writes it
// reads back (StoreFile::kUnbounded). A clipboard.json that cannot be used
// (unreadable, not a history) is logged and kept: moved aside with a
// numbered name before the first save (StoreFile). The history is read when the
// service first starts, in the application on a thread of its own; nothing
// is recorded until it is there. The read streams the file a chunk at a
// time and decodes it an entry at a time (its peak memory is about the
// entries' own), and stop() or the service's end cancel it before the next
// chunk. Once it is read, what captures and writes that a kill cut short
// left in the Clipboard folder goes (temporary names of processes that no
// longer run, by AtomicFile's rule: those of a running process stay), and so
// does every image no entry names (one recorded after the last save) when
// the whole history was read or there is none, and no unusable one was kept
// aside (it may name them).
//
// The image files follow the history on disk: the Clipboard folder is
// flushed (AtomicFile::syncFolder) before a history that names an image
// which took its name since the last flush is written, and the file of an
// entry that left (evicted, deleted, cleared) is removed only once a history
// without the entry is on disk, unless an entry names it again by then. A
// kill at any moment leaves every entry of the history on disk with its
// image. A save writes the files of the images held first, and the history
// only once they are all on disk; until then the history stays unsaved and
// is saved again by itself (SaveRetry), images first. At stop() and at the
// service's end the history is written even when an image it names cannot
// be: the entry stays, without its file.
//
// The entries share their texts and file lists (SharedValue): recording a
// copy, announcing the list and handing it to the saver copy none of them,
// so a copy costs the main thread as little beside a history of the
// longest texts as beside one of short ones. Only a changed history is
// written, kSaveDelay after the last change, and while changes keep coming
// at most SaveSchedule::kLongestWait after the first one not yet saved; in
// the application on a thread of its own (saveInBackground), and the
// service's end waits until the last change is on disk. It is written as it
// is encoded, an entry at a time (ClipboardEntry::writeList through
// AppPaths::writeStreamed): no tree or string of the whole list is made,
// and a save that fails half-way leaves the last file whole. A history whose
// save failed stays unsaved: it is saved again by itself (SaveRetry), at
// stop(), and once more at the service's end when the last save failed.
//
// Main queue only; time from the main queue.

#include "IslandCore/Clipboard/ClipboardEntry.h"
#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/MainQueue.h"
#include "Platform/Pasteboard.h"
#include "Platform/Published.h"
#include "Platform/SessionEvents.h"
#include "Platform/WorkItem.h"
#include "Services/Shell/SaveRetry.h"
#include "Services/Shell/SaveSchedule.h"
#include "Services/Shell/StoreFile.h"
#include "Services/Shell/StoreSaver.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PasteController;
class SettingsStore;
class ShelfService;

class ClipboardService {
public:
    using ImageData = std::shared_ptr<const std::vector<std::uint8_t>>;

    static constexpr std::size_t kHeldImageBytes = 256u << 20;

    struct Backends {
        MainQueue& mainQueue;
        SettingsStore& settings;
        Pasteboard& pasteboard;
        SessionEvents& session;
        PasteController& paste;
        // Whether synthesised keystrokes are allowed: the accessibility
        // permission, and keystrokes can be posted at all.
        std::function<bool()> pasteAllowed;
        // The desktop-file id of the application in front; none when there is none.
        std::function<std::optional<std::string>()> frontmostApplicationID;
        // Where clipboard.json and the Clipboard folder live.
        std::filesystem::path supportFolder;
        // Whether clipboard.json is read on a thread of the service's own
        // (the application) rather than in place (tests).
        bool loadInBackground = false;
        // Whether clipboard.json is encoded and written on a thread of the
        // service's own (the application: a long history takes seconds)
        // rather than in place (tests). The service's end waits for it.
        bool saveInBackground = false;
        // Told the number (from 1) of each chunk of clipboard.json as the
        // read takes it, on the reading thread (tests).
        std::function<void(std::size_t)> historyChunkRead = nullptr;
        // Told the list each save of clipboard.json encodes, on the thread
        // that encodes it, before the encoding begins (tests).
        std::function<void(const std::vector<ClipboardEntry>&)> historyEncoding = nullptr;
        // Where "Add to Shelf" puts entries; none: nowhere. It must outlive the service.
        ShelfService* shelf = nullptr;
        // The most bytes of images held in memory while their files cannot
        // be written (kHeldImageBytes; tests lower it).
        std::size_t heldImageBytes = kHeldImageBytes;
    };

    static constexpr double kPollInterval = 0.5;
    static constexpr double kPollTolerance = 0.25;
    static constexpr double kSaveDelay = 1.0;
    static constexpr std::size_t kMaxTextBytes = ClipboardSupport::kMaxTextBytes;
    static constexpr std::size_t kMaxPNGBytes = ClipboardSupport::kMaxPNGBytes;
    static constexpr std::size_t kMaxTIFFBytes = ClipboardSupport::kMaxTIFFBytes;
    static constexpr std::size_t kQuietCountsKept = 20;
    static constexpr std::size_t kIndexBytesPerTurn = 128 * 1024;

    explicit ClipboardService(Backends backends);
    ~ClipboardService();
    ClipboardService(const ClipboardService&) = delete;
    ClipboardService& operator=(const ClipboardService&) = delete;

    // The history, newest first.
    const Published<std::vector<ClipboardEntry>>& entries() const { return entries_; }
    // Raised by the clipboard-history hot key: the section focuses its search field.
    const Published<std::int64_t>& focusSearchToken() const { return focusSearchToken_; }
    void requestSearchFocus() { focusSearchToken_.set(focusSearchToken_.value() + 1); }
    // The last change counts of our own clearing and restoring writes, oldest first.
    const std::deque<std::int64_t>& quietChangeCounts() const { return quietChangeCounts_; }
    bool isStarted() const { return started_; }
    // Whether the clipboard is polled (changes are not announced).
    bool isPolling() const { return timer_.has_value(); }

    // Indices into entries() of what the section's search shows for `query`:
    // pinned matches first, then the others, each in list order (see
    // ClipboardSupport::search). The history keeps one index of its entries'
    // folded texts. It follows every change of the list: entries that arrive
    // (a copy, or the whole history when it is read) are folded on the main
    // queue soon after, kIndexBytesPerTurn at a time, so a search folds nothing
    // (one made before that folds what is missing itself).
    std::vector<std::size_t> search(std::string_view query);
    // How many times the search index folded an entry's texts since creation.
    std::int64_t searchFoldCount() const { return searchIndex_.foldCount(); }

    // Loads the history once, then watches the clipboard, sleep and lock.
    void start();
    // Stops watching, drops a pending automatic clear and saves at once.
    void stop();

    // Puts the entry back on the clipboard and moves it to the top. Answers
    // whether the clipboard took the content.
    bool copy(const ClipboardEntry& entry, bool plainText);
    // What picking an entry does: copy it and, with direct paste on and
    // allowed, paste it (plain text through a temporary clipboard write that
    // is restored afterwards, leaving the history as it was). Every way of
    // picking (a click, Return, the menu) comes here, so they paste alike.
    void choose(const ClipboardEntry& entry, bool plainText);
    // The PNG bytes of an image entry (cached, or held while its file is
    // owed); none without a readable file or bytes held.
    ImageData image(const ClipboardEntry& entry);
    void togglePin(const ClipboardEntry& entry);
    void remove(const ClipboardEntry& entry);
    // Removes every unpinned entry and saves at once.
    void clearHistory();
    void addToShelf(const ClipboardEntry& entry);

    // Runs one poll now (the timer's work).
    void poll();

    std::filesystem::path historyFile() const { return backends_.supportFolder / "clipboard.json"; }
    std::filesystem::path imageFolder() const { return backends_.supportFolder / "Clipboard"; }

    // Only image file names of this form ever reach the file system:
    // "<image key>.png", or "<sampled key>.png" of older histories.
    static bool isImageFileName(const std::string& name);
    // The key of the image `png`: "<byte count>-<SHA-256 in 64 lower-case hex
    // digits>"; empty when the digest cannot be made.
    static std::string imageKey(std::string_view png);

    // Whether the history has been read (recording waits for it).
    bool isLoaded() const { return loaded_; }

private:
    // Reads the history now, unless it was read already.
    void load();
    // Reads it on the reader thread, or now without one.
    void beginLoading();
    void cancelLoading();
    // What a read of clipboard.json gave: its entries, none when it is
    // missing or unusable (then kept); and whether it was read whole or is
    // missing, so that an image none of the entries names is nobody's.
    struct History {
        std::optional<std::vector<ClipboardEntry>> entries;
        bool whole = false;
    };
    void finishLoading(History history);
    // Reads the history from `store`; stops early, with nothing, once
    // `cancelled` holds. Any thread: it touches nothing of the service.
    static History readHistory(StoreFile& store, const std::atomic<bool>* cancelled,
                               const std::function<void(std::size_t)>& chunkRead);
    // A copy as read, and whether to record it.
    class IncomingImage;
    struct Copy;
    void capture(std::int64_t changeCount);
    // Reads the copy `reader` offers, decided from its types and `source`
    // alone; an image goes into `imageFolder` at once. Any thread: it touches
    // nothing of the service.
    static Copy readCopy(PasteboardReader& reader, const std::optional<std::string>& source,
                         const std::set<std::string>& excluded, const std::filesystem::path& imageFolder);
    void record(Copy& copy, std::int64_t changeCount);
    // PNG bytes of an offered image (PNG, else TIFF converted), within the size limits.
    static std::optional<std::vector<std::uint8_t>> imageData(PasteboardReader& reader,
                                                              const std::vector<std::string>& types);
    // The file paths of a text/uri-list, valid UTF-8, in order.
    static std::vector<std::string> filePathsOf(const std::vector<std::uint8_t>& uriList);
    // `sameContent`: another content key known to stand for the entry's
    // content (ClipboardSupport::inserting).
    void insert(const ClipboardEntry& entry, std::string_view sameContent = {});
    // Every change of the history goes through here: the search index follows it.
    void setEntries(std::vector<ClipboardEntry> list);
    // Folds the entries the search index lacks, a slice per turn of the main queue.
    void scheduleIndexing();
    // The image files of entries that left the list go once a history
    // without them is on disk (removeSavedImages).
    void leaveImages(const std::vector<ClipboardEntry>& gone);
    // Removes the files of the images that left before the last save on disk
    // and that no entry names again.
    void removeSavedImages();
    // Removes from the Clipboard folder what captures and writes that never
    // ended left and, when `historyWhole`, the images no entry names.
    void removeLeftFiles(bool historyWhole);
    // Whether a clipboard.json that could not be used was kept aside.
    bool keepsHistoryAside() const;
    void scheduleSave();
    // Saves the history now, if it changed. `atQuit`: it is written even when
    // the file of an image it names cannot be.
    void flushSave(bool atQuit = false);
    // What a save wrote: the history, and the files of every image held.
    struct Saved {
        bool history = false;
        bool images = true;
        bool whole() const { return history && images; }
    };
    struct HeldImage;
    using HeldImages = std::vector<std::pair<std::string, std::shared_ptr<HeldImage>>>;
    using HistoryEncoding = std::function<void(const std::vector<ClipboardEntry>&)>;
    // One save: the files of the images `held` that no save wrote yet, then,
    // once all of them are on disk (or `evenWithoutImages`), the history.
    // Any thread: it touches nothing of the service.
    static Saved writeSave(const std::vector<ClipboardEntry>& entries, const HeldImages& held, bool evenWithoutImages,
                           const std::filesystem::path& file, std::size_t limit,
                           const std::filesystem::path& imageFolder, std::atomic<bool>& imagesUnsynced,
                           const HistoryEncoding& encoding);
    // The save numbered `number` ended: all on disk (`whole`) or not. A
    // failed save of the latest history leaves it unsaved, and it is saved
    // again by itself (SaveRetry). Main queue.
    void saveEnded(std::int64_t number, bool whole);
    // For the service's end: waits for the saves handed over and tries the
    // last one once more, in place, when it failed.
    void saveFailedAtTheEnd();
    void scheduleAutoClear(std::int64_t changeCount);
    void clearForSession();
    void markQuiet(const std::set<std::int64_t>& counts);
    std::filesystem::path ensureImageFolder() const;
    static void ensureFolder(const std::filesystem::path& folder);
    void cacheImage(const std::string& name, ImageData data);
    // Holds the bytes of the image `name` until a save writes its file;
    // past the bound, says so (once) and holds nothing.
    void hold(const std::string& name, ImageData bytes);
    // The bytes held for `name` go (its file is there, or its entry left).
    void release(const std::string& name);
    // The bytes held for images a save wrote go (into the cache).
    void letWrittenImagesGo();

    Backends backends_;
    Published<std::vector<ClipboardEntry>> entries_{std::vector<ClipboardEntry>{}};
    ClipboardSearchIndex searchIndex_;
    bool indexing_ = false;
    Published<std::int64_t> focusSearchToken_{0};
    bool started_ = false;
    Cancellable changes_;
    std::optional<Cancellable> timer_;
    // The capture under way; the change count to capture once it ends.
    Cancellable capture_;
    bool capturing_ = false;
    std::int64_t captureNumber_ = 0;
    std::optional<std::int64_t> captureAgain_;
    std::int64_t lastChangeCount_ = 0;
    std::set<std::int64_t> ownChangeCounts_;
    std::deque<std::int64_t> quietChangeCounts_;
    WorkItem autoClearWork_;
    SaveSchedule saveWork_;
    SaveRetry saveRetry_;
    // The save stop() began last (0: none), the quit's try of a failed one.
    std::int64_t stopSave_ = 0;
    std::vector<Cancellable> observers_;
    StoreFile store_;
    // Saves on a thread of its own (saveInBackground); its end waits for them.
    StoreSaver saver_;
    bool loaded_ = false;
    bool loading_ = false;
    bool unsaved_ = false;
    // The history read under way on a thread of its own; see beginLoading().
    struct HistoryRead;
    std::shared_ptr<HistoryRead> read_;
    // The saves begun, counted from 1, and what the thread that writes them
    // tells of them.
    std::int64_t savesBegun_ = 0;
    struct SaveProgress;
    std::shared_ptr<SaveProgress> saveProgress_;
    // An image file whose entry left the list, and the number of the first
    // save that writes a history without it.
    struct LeavingImage {
        std::string name;
        std::int64_t save = 0;
    };
    std::vector<LeavingImage> leavingImages_;
    // Decoded-image stand-in: PNG bytes by file name, the least recently used
    // dropped beyond kImageCacheBytes.
    static constexpr std::size_t kImageCacheBytes = 64 * 1024 * 1024;
    std::list<std::pair<std::string, ImageData>> imageCache_;
    std::size_t imageCacheBytes_ = 0;
    // The images whose files are owed, by file name, and their bytes in all.
    std::map<std::string, std::shared_ptr<HeldImage>> heldImages_;
    std::size_t heldBytes_ = 0;
    // Whether the log said, since images were last held, that one past the
    // bound is recorded without its file.
    bool toldUnheld_ = false;
    AliveToken alive_;
};
