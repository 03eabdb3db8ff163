#include "App/Features/ShelfFeature.h"

#include "Features/Shelf/ShelfPanelWindows.h"
#include "Features/Shelf/ShelfViews.h"
#include "Services/Shelf/ShelfModule.h"
#include "Services/Shell/AppPaths.h"

ShelfFeature::ShelfFeature(Backends backends)
    : backends_(backends),
      mimeConversion_({&QtPasteboard::contentsOf, &QtPasteboard::mimeDataFor}),
      thumbnails_(pdfs_),
      engine_({backends.queue, pasteboard_, backends.workspace, images_, textRecognizer_, subjects_, pdfs_, media_,
               archives_, AppPaths::support() / "Shelf"}),
      catalog_(engine_, backends.settings, fileTypes_) {
    service_ = std::make_unique<ShelfService>(
        ShelfService::Backends{backends.queue, backends.settings, bookmarks_, thumbnails_, fileTypes_,
                               backends.workspace, folderPicker_, textPrompt_, catalog_, backends.activities,
                               backends.interaction, AppPaths::support(), ShelfService::defaultOpenedTextFolder()});
    const Desktop desktop = backends.desktop;
    panelWindows_ =
        std::make_unique<ShelfPanelWindows>(*service_, backends.settings, backends.workspace, desktop.panels, [this] {
            if (panel_) panel_->hide();
        });
    panel_ = std::make_unique<ShelfPanelController>(
        ShelfPanelController::Backends{backends.queue, backends.settings, *service_, desktop.pointer, desktop.screens,
                                       desktop.monitors, desktop.dragTracker, backends.interaction, *panelWindows_});
}

ShelfFeature::~ShelfFeature() {
    // The panel and its windows read the service; the service goes last.
    panel_.reset();
    panelWindows_.reset();
    service_.reset();
}

FeatureRegistry::ModuleRef ShelfFeature::module() {
    return std::make_shared<ShelfModule>(service_.get(), panel_.get());
}

void ShelfFeature::registerViews(FeatureRegistry& registry) {
    ShelfViews::registerViews(registry, *service_, backends_.settings,
                              {pasteboard_, pdfs_, backends_.workspace, backends_.shareTargets});
}

void ShelfFeature::stop() { ShelfViews::closePreview(); }

void ShelfFeature::addClipboard(std::function<void(bool added)> done) {
    auto contents = std::make_shared<PasteboardContents>();
    clipboardRead_ =
        pasteboard_.read([contents](PasteboardReader& reader) { *contents = reader.contents(kClipboardLimits); },
                         [this, contents, done = std::move(done)] {
                             auto items = service_->itemsFrom(*contents);
                             if (!items.empty()) service_->add(items);
                             if (done) done(!items.empty());
                         });
}
