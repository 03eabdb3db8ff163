#pragma once

// The pinned items of the quick section, kept in quick.json in the support
// folder: desktop entries, folders and files (found again by a bookmark, else
// their path) and web links. Without a readable list it starts from the
// first installed system monitor, settings and terminal applications; a file
// that cannot be used is kept (StoreFile: logged, moved aside before the
// first write). quick.json is written at every change; a write that failed is
// made again by itself (SaveRetry) and once more when the service goes.
// Main queue only.
//
//   QuickService quick({defaults, bookmarks, workspace, &panels});
//   quick.addLink("www.example.com/docs");
//   quick.open(quick.items.value().front());

#include "IslandCore/Quick/QuickItem.h"
#include "Platform/Published.h"
#include "Services/Shell/SaveRetry.h"
#include "Services/Shell/StoreFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class Bookmarks;
class FilePanels;
class MainQueue;
class Workspace;
struct DesktopEntry;

class QuickService {
public:
    static constexpr const char* kFileName = "quick.json";
    static constexpr std::size_t kSizeLimit = StoreFile::kSmall;

    struct Backends {
        MainQueue& queue;
        Bookmarks& bookmarks;
        Workspace& workspace;
        FilePanels* panels = nullptr;
        std::filesystem::path file;  // quick.json
        std::filesystem::path home;  // the user's home folder
        std::filesystem::path applicationsFolder;  // where the open panel starts
        std::filesystem::path userDirsFile;  // user-dirs.dirs (pictures, desktop)
    };

    // Backends with the files of this user: quick.json in the support folder,
    // $HOME, the first applications folder and $XDG_CONFIG_HOME/user-dirs.dirs.
    static Backends userBackends(MainQueue& queue, Bookmarks& bookmarks, Workspace& workspace, FilePanels* panels);

    // The desktop-file ids tried, in order, for each built-in item.
    static const std::vector<std::vector<std::string>>& defaultApplications();
    // The screenshot tools looked for, in order: each one's name and desktop-file ids.
    struct ScreenshotTool {
        std::string name;
        std::vector<std::string> ids;
    };
    static const std::vector<ScreenshotTool>& screenshotTools();
    // What the screenshot button says when none of them is installed: which it looks for.
    static std::string missingScreenshotToolText();

    explicit QuickService(Backends backends);
    // Tries a save that failed once more.
    ~QuickService();
    QuickService(const QuickService&) = delete;
    QuickService& operator=(const QuickService&) = delete;

    const Published<std::vector<QuickItem>>& items() const { return items_; }

    // Runs the open panel on the applications folder and pins what was chosen
    // (paths already pinned are skipped). Saves unless cancelled.
    void addFiles();
    // Pins the chosen locations as addFiles does after the panel.
    void pin(const std::vector<std::filesystem::path>& locations);
    // Pins an http or https link; false (and nothing changed) for other text.
    bool addLink(const std::string& text);
    // Exchanges the item equal to `item` with its neighbour `offset` places
    // away; saves when the item was found.
    void move(const QuickItem& item, int offset);
    // Removes every item with `item`'s id and saves.
    void unpin(const QuickItem& item);

    // Where a file item is now (its bookmark, else its path), or none.
    std::optional<std::filesystem::path> targetPath(const QuickItem& item) const;
    // The desktop entry a file item leads to, when it leads to one.
    std::optional<DesktopEntry> entry(const QuickItem& item) const;
    // Whether the item has something to open: an http(s) link or a file target.
    bool hasTarget(const QuickItem& item) const;
    // Opens the item: a desktop entry is launched, another file handed to its
    // application, a link to the browser. False without a target.
    bool open(const QuickItem& item);

    // The installed screenshot tool, when there is one.
    std::optional<DesktopEntry> screenshotTool() const;
    bool openScreenshotTool();
    // Pictures/Screenshots, else Pictures, else the Desktop folder, whichever
    // exists first; none when none does.
    std::optional<std::filesystem::path> screenshotsFolder() const;
    bool openScreenshotsFolder();

private:
    std::vector<QuickItem> defaults();
    std::optional<QuickItem> fileItem(const std::filesystem::path& location);
    void save();

    Backends backends_;
    StoreFile store_;
    Published<std::vector<QuickItem>> items_;
    SaveRetry saveRetry_;
};
