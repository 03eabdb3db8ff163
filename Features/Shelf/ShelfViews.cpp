#include "Features/Shelf/ShelfViews.h"

#include "Features/Shelf/ShelfContentView.h"
#include "Features/Shelf/ShelfMenuView.h"
#include "Features/Shelf/ShelfPreviewWindow.h"
#include "Features/Shelf/ShelfTile.h"
#include "Island/WidgetView.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Shelf/ShelfMenu.h"
#include "Services/Shelf/ShelfService.h"
#include "UI/Components/ContextMenu.h"

#include <QPointer>
#include <QScreen>

namespace ShelfViews {

namespace {
QPointer<ShelfPreviewWindow> preview;
}

void registerViews(FeatureRegistry& registry, ShelfService& shelf, SettingsStore& settings, MenuBackends menu) {
    registry.setViewFactory(
        "shelf", [&shelf, &settings, &workspace = menu.workspace](FeatureModule&, FeatureViewKind kind) {
            const auto style =
                kind == FeatureViewKind::full ? ShelfContentView::Style::grid : ShelfContentView::Style::peek;
            return std::make_unique<WidgetView>(new ShelfContentView(shelf, settings, workspace, style));
        });
    ShelfTile::menuFactory() = [menu](const std::vector<ShelfItem>& targets, ShelfService& service, QWidget* anchor) {
        // The preview opens clear of the island the menu came from.
        auto showPreview = [menu, island = QPointer<QWidget>(anchor ? anchor->window() : nullptr)](
                               const std::vector<std::filesystem::path>& files) {
            if (!preview) {
                preview = new ShelfPreviewWindow(menu.pdfs, menu.workspace);
                preview->setAttribute(Qt::WA_DeleteOnClose);
            }
            if (island && island->screen())
                preview->present(files, island->frameGeometry(), island->screen()->availableGeometry());
            else
                preview->present(files);
        };
        const ShelfMenu::Context context{service, menu.pasteboard, menu.workspace, menu.shareTargets, showPreview};
        // The menu acts on its items only while all of them are still on the shelf.
        ShelfService::ItemIDs ids;
        for (const ShelfItem& target : targets) ids.insert(target.id);
        auto present = [&service, ids] {
            std::size_t found = 0;
            for (const ShelfItem& item : service.items().value()) found += ids.contains(item.id);
            return found == ids.size();
        };
        return ShelfMenuView::make(ShelfMenu::make(targets, context), anchor, std::move(present));
    };
}

void closePreview() { delete preview.data(); }

}  // namespace ShelfViews
