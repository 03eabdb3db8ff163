#include "App/ShelfStartup.h"

#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/HotKeyCenter.h"
#include "Settings/SettingsStore.h"

#include <QApplication>

ShelfStartup::ShelfStartup(MainQueue& queue, SettingsStore& settings, Workspace& workspace, HotKeyCenter& hotKeys,
                           LiveActivityCenter& activities, IslandInteraction& interaction)
    : settings_(settings), hotKeys_(hotKeys) {
    service_ = std::make_unique<ShelfService>(ShelfService::Backends{queue, settings, bookmarks_, thumbnails_, fileTypes_, workspace,
                                                                     folderPicker_, textPrompt_, catalog_, activities, interaction,
                                                                     AppPaths::support(), ShelfService::defaultOpenedTextFolder()});
    installed_ = std::make_unique<ScopedShared<ShelfService>>(*service_);

    hotKeys_.handlers[HotKeyCenter::Action::addClipboardToShelf] = [this] { addClipboard(); };
    const auto& combos = settings_.hotKeys.value();
    const auto name = std::string(HotKeyCenter::actionNames.toString(HotKeyCenter::Action::addClipboardToShelf));
    if (auto combo = combos.find(name); combo != combos.end())
        hotKeys_.registerAction(HotKeyCenter::Action::addClipboardToShelf, combo->second);
}

ShelfStartup::~ShelfStartup() {
    hotKeys_.registerAction(HotKeyCenter::Action::addClipboardToShelf, std::nullopt);
    hotKeys_.handlers.erase(HotKeyCenter::Action::addClipboardToShelf);
    installed_.reset();
    service_.reset();
}

void ShelfStartup::addClipboard() {
    if (settings_.disabledSections.value().contains("shelf")) return;
    auto items = service_->itemsFrom(pasteboard_.contents());
    if (items.empty()) {
        QApplication::beep();
        return;
    }
    service_->add(items);
}
