#pragma once

// The shelf of the running application: its platform backends (the
// desktop's clipboard, inode bookmarks, thumbnails, the MIME database, Qt's
// folder panel and text alert; the workspace is the application's), its file
// actions over the Linux engines (libvips, Tesseract, GrabCut, poppler and
// qpdf and libarchive from the engine module, loaded at their first use;
// ffmpeg) and the shelf service installed as
// ShelfService::shared(). Made once by main() after the shared services it
// uses.

#include "Platform/Linux/InodeBookmarks.h"
#include "Platform/Linux/ModuleArchiveExtractor.h"
#include "Platform/Linux/ModuleImageCodec.h"
#include "Platform/Linux/ModulePdfDocuments.h"
#include "Platform/Linux/ModuleSubjectMasker.h"
#include "Platform/Linux/ModuleTextRecognizer.h"
#include "Platform/Qt/QtFileTypes.h"
#include "Platform/Qt/QtFolderPicker.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Platform/Qt/QtTextPrompt.h"
#include "Platform/Qt/QtThumbnails.h"
#include "Platform/Linux/FfmpegMediaTranscoder.h"
#include "Services/Shelf/ShelfActionRegistry.h"
#include "Services/Shelf/ShelfEngine.h"
#include "Services/Shelf/ShelfService.h"

#include <memory>

class IslandInteraction;
class LiveActivityCenter;
class MainQueue;
class SettingsStore;
class Workspace;

class ShelfStartup {
public:
    ShelfStartup(MainQueue& queue, SettingsStore& settings, Workspace& workspace, LiveActivityCenter& activities,
                 IslandInteraction& interaction);
    ~ShelfStartup();
    ShelfStartup(const ShelfStartup&) = delete;
    ShelfStartup& operator=(const ShelfStartup&) = delete;

    ShelfService& service() { return *service_; }
    // The desktop's clipboard and the PDF reader, for the shelf's views.
    Pasteboard& pasteboard() { return pasteboard_; }
    PdfDocuments& pdfs() { return pdfs_; }

    // Adds what the clipboard holds to the shelf; false, adding nothing, when
    // it holds nothing the shelf can take (the add-clipboard hot key's work).
    bool addClipboard();

private:
    QtPasteboard pasteboard_;
    InodeBookmarks bookmarks_;
    ModulePdfDocuments pdfs_;
    QtThumbnails thumbnails_;
    QtFileTypes fileTypes_;
    QtFolderPicker folderPicker_;
    QtTextPrompt textPrompt_;
    ModuleImageCodec images_;
    ModuleTextRecognizer textRecognizer_;
    ModuleSubjectMasker subjects_;
    FfmpegMediaTranscoder media_;
    ModuleArchiveExtractor archives_;
    ShelfEngine engine_;
    ShelfActionRegistry catalog_;
    std::unique_ptr<ShelfService> service_;
    std::unique_ptr<ScopedShared<ShelfService>> installed_;
};
