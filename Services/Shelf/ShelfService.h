#pragma once

// The shelf: the one owner of the shelf's items and of everything the views
// show about them. It loads and saves shelf.json, merges new items, removes
// items and deletes the shelf's own copies of their files, splits batches,
// expires old items, finds missing and moved files in the background, makes
// thumbnails, opens items, turns clipboard contents, drops and local-API
// requests into items, runs file actions as cancellable background jobs,
// and copies files to pinned destination folders. shelf.json is written at
// every change; a write that failed is made again by itself (SaveRetry) and
// once more when the service goes.
//
// Main thread only. Background work (missing-file scans, action jobs,
// copies, thumbnails) runs off it and comes back through the main queue;
// the destructor cancels running jobs and waits for the background threads.
//
// Owned copies (pasted images, received files, saved notes, action outputs)
// live in the folder "Shelf" of the support folder. Deleting one requires
// the file's real location to lie strictly inside that folder: nothing
// outside it, and not the folder itself, is ever deleted.

#include "IslandCore/Shelf/ShelfPinnedFolder.h"
#include "Platform/AliveToken.h"
#include "Services/Shelf/ShelfAction.h"
#include "Services/Shelf/ShelfActionCatalog.h"
#include "Services/Shelf/ShelfJob.h"
#include "Services/Shelf/ShelfWorkers.h"
#include "Services/Shell/SaveRetry.h"
#include "Services/Shell/StoreFile.h"

#include "Platform/Bookmarks.h"
#include "Platform/Cancellable.h"
#include "Platform/FileTypes.h"
#include "Platform/FolderPicker.h"
#include "Platform/MainQueue.h"
#include "Platform/PasteboardContents.h"
#include "Platform/Published.h"
#include "Platform/RasterImage.h"
#include "Platform/TextPrompt.h"
#include "Platform/Thumbnails.h"
#include "Platform/Workspace.h"

#include "IslandCore/Foundation/UUID.h"
#include "IslandCore/Shelf/ShelfItem.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class IslandInteraction;
class LiveActivityCenter;
class SettingsStore;

class ShelfService {
public:
    using ItemIDs = std::set<UUID>;
    using Thumbnail = std::shared_ptr<const RasterImage>;

    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        Bookmarks& bookmarks;
        Thumbnails& thumbnails;
        FileTypes& fileTypes;
        Workspace& workspace;
        FolderPicker& folderPicker;
        TextPrompt& textPrompt;
        ShelfActionCatalog& catalog;
        // The job wing is posted here; modal panels hold the island open here.
        LiveActivityCenter& activities;
        IslandInteraction& interaction;
        // shelf.json and the folder "Shelf" live here.
        std::filesystem::path supportFolder;
        // Private folder for the text files that opening text items writes
        // (made with mode 0700 under a parent of ours); emptied when the
        // service starts. A folder that is not private is never used.
        std::filesystem::path openedTextFolder;
    };

    // The id of the job wing, shown while any job runs.
    static constexpr const char* kJobActivityID = "shelf.job";
    static constexpr std::size_t kSizeLimit = StoreFile::kMedium;

    explicit ShelfService(Backends backends);
    ~ShelfService();
    ShelfService(const ShelfService&) = delete;
    ShelfService& operator=(const ShelfService&) = delete;

    // $XDG_RUNTIME_DIR/Korvid/Opened, else Korvid-<uid>/Opened in the temporary folder.
    static std::filesystem::path defaultOpenedTextFolder();

    // ---- published state
    const Published<std::vector<ShelfItem>>& items() const { return items_; }
    const Published<ItemIDs>& selection() const { return selection_; }
    const Published<bool>& isDropTargeted() const { return isDropTargeted_; }
    void setDropTargeted(bool targeted) { isDropTargeted_.set(targeted); }
    const Published<ItemIDs>& missing() const { return missing_; }
    const Published<std::map<UUID, Thumbnail>>& thumbnails() const { return thumbnails_; }
    // Drops whose promised files are still arriving.
    const Published<std::int64_t>& busyJobs() const { return busyJobs_; }
    const Published<std::vector<ShelfJob>>& jobs() const { return jobs_; }
    const Published<ItemIDs>& undoIDs() const { return undoIDs_; }
    const Published<std::optional<std::string>>& toast() const { return toast_; }

    // ---- the store
    // Reads shelf.json once per service; later calls do nothing. A file that
    // cannot be used leaves the shelf empty and is kept (StoreFile).
    void load();
    // Merges new items into the front of the shelf and saves.
    void add(const std::vector<ShelfItem>& newItems);
    // Removes the top-level items with these ids and saves.
    void remove(const ItemIDs& ids);
    // The same, but the shelf's own copies of their files are handed to
    // `dispose` (for example to move them to the trash, when a receiver may
    // still read them) instead of being deleted; it gets each file's real
    // location inside the Shelf folder.
    using OwnedFileDisposal = std::function<void(const std::filesystem::path&)>;
    void remove(const ItemIDs& ids, const OwnedFileDisposal& dispose);
    void clearAll();
    // Replaces a batch by its children, in place.
    void ungroup(const UUID& id);
    void select(const UUID& id, bool extend);
    // The selection becomes these ids, leaving out any that is not a top-level item.
    void setSelection(const ItemIDs& ids);
    // Opens every leaf: files with their default application, links with
    // their handler, texts as a text file in the private folder.
    void open(const std::vector<ShelfItem>& items);
    // Stores a text item's text as a note ("Note.md" or "Note.txt") and adds it.
    void saveTextAsFile(const ShelfItem& item, bool markdown);
    // The shelf became visible: scan for missing files, request thumbnails.
    void didBecomeVisible();
    // Starts a missing-file scan; its result applies only if no newer scan started.
    void refreshMissing();
    void loadThumbnail(const ShelfItem& item);
    // Writes the bytes as a new owned copy named after `name` plus the
    // current time, unique in the Shelf folder. None on failure (logged).
    std::optional<std::filesystem::path> storeOwned(const std::vector<std::uint8_t>& data, const std::string& name);

    // ---- intake
    // Items for what a pasteboard holds, without adding them: file URLs, else
    // image data (stored as an owned PNG), else web links, else non-blank text.
    std::vector<ShelfItem> itemsFrom(const PasteboardContents& contents);
    // Takes a drop; tells whether it was accepted.
    bool accept(const PasteboardContents& contents);
    // A link item when the text is a web link, else a text item.
    ShelfItem textItem(const std::string& text) const;
    ShelfItem linkItem(const URL& url) const;
    // Two or more items become one batch; fewer come back unchanged.
    std::vector<ShelfItem> grouped(std::vector<ShelfItem> items) const;
    // A local-API request: a text, a link or absolute file paths (other
    // paths and missing files are dropped). Returns the number of shelf
    // entries added (several files make one batch); 0 adds nothing.
    std::int64_t addFromAPI(const std::optional<std::string>& text, const std::optional<std::string>& link,
                            const std::optional<std::vector<std::string>>& files);
    // The existing files behind the items' file and image leaves.
    std::vector<std::filesystem::path> urls(const std::vector<ShelfItem>& items) const;
    // What dragging or copying the items puts on a pasteboard.
    PasteboardContents pasteboardContents(const std::vector<ShelfItem>& items) const;
    // Items in the two file forms.
    ShelfItem fileItem(const std::filesystem::path& path) const;
    ShelfItem ownedFileItem(const std::filesystem::path& path) const;

    // ---- jobs
    std::vector<ShelfFileKind> kinds(const std::vector<ShelfItem>& items) const;
    std::vector<ShelfAction> applicableActions(const std::vector<ShelfItem>& items) const;
    std::vector<ShelfAction> suggestedActions(const std::vector<ShelfItem>& items) const;
    // Counts the use, asks for the pattern of "rename", and starts the job.
    void run(const ShelfAction& action, const std::vector<ShelfItem>& items);
    void cancelJob(const UUID& jobID);
    // Removes the items the latest job added.
    void undo();
    void showToast(const std::string& text);

    // ---- destinations
    using PinnedFolder = ShelfPinnedFolder;
    // Lets the user choose folders and pins the new ones.
    void addDestination();
    // Unpins every destination that resolves to this folder, and every one
    // that leads nowhere and was made for it.
    void removeDestination(const std::filesystem::path& folder);
    // The pinned folders that resolve, in pinning order: where files can be sent.
    std::vector<std::filesystem::path> destinations() const;
    // Every pinned folder, in pinning order, the missing ones among them (a
    // bookmark that names no path at all is left out).
    std::vector<PinnedFolder> pinnedFolders() const;
    // Copies the files into the folder in the background and reports with a
    // toast; `completion` (optional) gets the sources that were copied.
    void send(const std::vector<std::filesystem::path>& files, const std::filesystem::path& folder,
              std::function<void(std::vector<std::filesystem::path>)> completion = {});
    // The selection when it holds the id, else that item alone, in shelf order.
    std::vector<ShelfItem> targets(const UUID& id) const;

    // ---- for tests
    std::filesystem::path shelfFolder() const;
    const std::filesystem::path& shelfFile() const { return store_.path(); }
    bool hasExpiryTimer() const { return expiryTimer_.isActive(); }
    // Waits for the background threads (scans, jobs, copies) to finish.
    void waitForBackgroundWork() { workers_.joinAll(); }

private:
    struct ScanResult;

    void save();
    void applyExpiry();
    void scheduleExpiryTimer();
    void deleteOwnedFiles(const std::vector<ShelfItem>& items, const std::set<std::string>& keeping,
                          const OwnedFileDisposal& dispose = {});
    // Follows a file item's bookmark to where its file is now; runs off the main thread.
    static bool heal(Bookmarks& bookmarks, ShelfItem& item);
    std::string timestamped(const std::string& name) const;
    std::optional<std::filesystem::path> storeIn(const std::filesystem::path& folder,
                                                 const std::vector<std::uint8_t>& data, const std::string& name);
    void receivePromises(const std::vector<std::shared_ptr<FilePromiseReceiver>>& receivers);
    void handle(const std::vector<ShelfActionResult>& results);
    void finishJob(const UUID& jobID);
    void updateJobActivity();
    bool applies(const ShelfAction& action, const std::vector<ShelfFileKind>& kinds,
                 const std::vector<bool>& fileLeaves) const;
    // For each leaf in the order of kinds(): whether it is a file (or image) leaf.
    std::vector<bool> fileLeaves(const std::vector<ShelfItem>& items) const;
    std::optional<ShelfAction> actionFor(const std::string& id) const;
    Cancellable holdPopover();
    UUID newID() const;
    std::set<std::string> allFilePaths() const;

    // Runs `work` on the main queue later, unless the service is gone by then.
    void onMain(std::function<void()> work);
    void afterDelay(double seconds, std::function<void()> work);

    Backends backends_;
    StoreFile store_;
    // A save of shelf.json that failed is made again by itself, and once more when the service goes.
    SaveRetry saveRetry_;
    AliveToken alive_;

    Published<std::vector<ShelfItem>> items_;
    Published<ItemIDs> selection_;
    Published<bool> isDropTargeted_{false};
    Published<ItemIDs> missing_;
    Published<std::map<UUID, Thumbnail>> thumbnails_;
    Published<std::int64_t> busyJobs_{0};
    Published<std::vector<ShelfJob>> jobs_;
    Published<ItemIDs> undoIDs_;
    Published<std::optional<std::string>> toast_;

    Cancellable expiryTimer_;
    Cancellables cancellables_;
    bool loaded_ = false;
    std::int64_t refreshGeneration_ = 0;
    bool openedTextFolderReady_ = false;
    // Set when the service goes: copies to destinations still running stop.
    std::atomic<bool> stopping_{false};
    ShelfWorkers workers_;
};
