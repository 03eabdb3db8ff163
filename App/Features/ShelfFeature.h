#pragma once

// The shelf: its platform backends (the desktop's clipboard, inode
// bookmarks, thumbnails, the MIME database, Qt's folder panel and text
// alert; the workspace is the application's), its file actions over the
// Linux engines (libvips, Tesseract, GrabCut, poppler and qpdf and
// libarchive from the engine module, loaded at their first use; ffmpeg), the
// shelf service, and the floating shelf (its windows and
// the controller that summons and hides them). Drops and tile drags convert
// Qt's mime data through QtPasteboard while the feature lives. Its step of
// the quit closes the preview window before what it reads goes away.
//
//   ShelfFeature shelf({queue, settings, workspace, shareTargets, activities, interaction,
//                       {pointer, screens, monitors, dragTracker, panels}});

#include "App/Features/Feature.h"
#include "Platform/Linux/FfmpegMediaTranscoder.h"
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
#include "Services/Shelf/ShelfActionRegistry.h"
#include "Services/Shelf/ShelfEngine.h"
#include "Services/Shelf/ShelfPanelController.h"
#include "Services/Shelf/ShelfService.h"
#include "UI/Components/DropTargetView.h"

#include <memory>

class DragTracker;
class EventMonitorBackend;
class IslandInteraction;
class LiveActivityCenter;
class MainQueue;
class PanelWindows;
class Pointer;
class Screens;
class SettingsStore;
class ShareTargets;
class ShelfPanelWindows;
class Workspace;

class ShelfFeature final : public Feature {
public:
    // What the floating shelf reads of the desktop.
    struct Desktop {
        Pointer& pointer;
        Screens& screens;
        EventMonitorBackend& monitors;
        DragTracker& dragTracker;
        PanelWindows& panels;
    };

    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        Workspace& workspace;
        ShareTargets& shareTargets;
        LiveActivityCenter& activities;
        IslandInteraction& interaction;
        Desktop desktop;
    };

    explicit ShelfFeature(Backends backends);
    ~ShelfFeature() override;
    ShelfFeature(const ShelfFeature&) = delete;
    ShelfFeature& operator=(const ShelfFeature&) = delete;

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;
    void stop() override;

    ShelfService& service() { return *service_; }
    ShelfPanelController& panel() { return *panel_; }
    // The desktop's clipboard, which the clipboard history shares.
    Pasteboard& pasteboard() { return pasteboard_; }

    // Adds what the clipboard holds to the shelf, then tells `done` whether
    // it did: false, adding nothing, when it holds nothing the shelf can take
    // (the add-clipboard hot key's work). The clipboard is read through
    // Pasteboard::read(), each part within kClipboardLimits; a newer call
    // drops one whose read has not come back.
    void addClipboard(std::function<void(bool added)> done);
    static constexpr PasteboardReader::Limits kClipboardLimits{8u << 20, 16u << 20, 128u << 20, 256u << 20};

private:
    Backends backends_;
    Cancellable clipboardRead_;
    DropTargetView::ScopedMimeConversion mimeConversion_;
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
    std::unique_ptr<ShelfPanelWindows> panelWindows_;
    std::unique_ptr<ShelfPanelController> panel_;
};
