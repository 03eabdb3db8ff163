#pragma once

// The shelf of the running application: its platform backends (the
// desktop's clipboard, inode bookmarks, thumbnails, the MIME database, Qt's
// folder panel and text alert; the workspace is the application's), the shelf service installed
// as ShelfService::shared(), and the hot key that adds the clipboard to the
// shelf. Made once by main() after the shared services it uses.

#include "Platform/Linux/InodeBookmarks.h"
#include "Platform/Qt/QtFileTypes.h"
#include "Platform/Qt/QtFolderPicker.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Platform/Qt/QtTextPrompt.h"
#include "Platform/Qt/QtThumbnails.h"
#include "Services/Shelf/EmptyShelfActionCatalog.h"
#include "Services/Shelf/ShelfService.h"

#include <memory>

class HotKeyCenter;
class IslandInteraction;
class LiveActivityCenter;
class MainQueue;
class SettingsStore;
class Workspace;

class ShelfStartup {
public:
    ShelfStartup(MainQueue& queue, SettingsStore& settings, Workspace& workspace, HotKeyCenter& hotKeys, LiveActivityCenter& activities,
                 IslandInteraction& interaction);
    ~ShelfStartup();
    ShelfStartup(const ShelfStartup&) = delete;
    ShelfStartup& operator=(const ShelfStartup&) = delete;

    ShelfService& service() { return *service_; }

    // The add-clipboard hot key: while the shelf section is enabled, adds
    // what the clipboard holds, or beeps when it holds nothing usable.
    void addClipboard();

private:
    SettingsStore& settings_;
    HotKeyCenter& hotKeys_;
    QtPasteboard pasteboard_;
    InodeBookmarks bookmarks_;
    QtThumbnails thumbnails_;
    QtFileTypes fileTypes_;
    QtFolderPicker folderPicker_;
    QtTextPrompt textPrompt_;
    EmptyShelfActionCatalog catalog_;
    std::unique_ptr<ShelfService> service_;
    std::unique_ptr<ScopedShared<ShelfService>> installed_;
};
