#include "App/ShelfStartup.h"

#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shell/AppPaths.h"

ShelfStartup::ShelfStartup(MainQueue& queue, SettingsStore& settings, Workspace& workspace,
                           LiveActivityCenter& activities, IslandInteraction& interaction)
    : thumbnails_(pdfs_),
      engine_({queue, pasteboard_, workspace, images_, textRecognizer_, subjects_, pdfs_, media_, archives_,
               AppPaths::support() / "Shelf"}),
      catalog_(engine_, settings, fileTypes_) {
    service_ = std::make_unique<ShelfService>(ShelfService::Backends{
        queue, settings, bookmarks_, thumbnails_, fileTypes_, workspace, folderPicker_, textPrompt_, catalog_,
        activities, interaction, AppPaths::support(), ShelfService::defaultOpenedTextFolder()});
    installed_ = std::make_unique<ScopedShared<ShelfService>>(*service_);
}

ShelfStartup::~ShelfStartup() {
    installed_.reset();
    service_.reset();
}

bool ShelfStartup::addClipboard() {
    auto items = service_->itemsFrom(pasteboard_.contents());
    if (items.empty()) return false;
    service_->add(items);
    return true;
}
