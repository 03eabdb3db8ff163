#include "Features/Shelf/ShelfMenuView.h"

#include "UI/Components/ApplicationIcon.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QIcon>
#include <QPixmap>

namespace ShelfMenuView {

namespace {

QIcon iconFor(const ShelfMenuEntry& entry) {
    if (!entry.applicationIcon.empty()) return ApplicationIcon::named(entry.applicationIcon);
    if (entry.symbol.empty()) return {};
    return QIcon(QPixmap::fromImage(SymbolTable::image(entry.symbol, 12, DesignTokens::FormPalette::menuSymbol, 2.0)));
}

void fill(QMenu& menu, const std::vector<ShelfMenuEntry>& entries, const std::function<bool()>& applies) {
    for (const auto& entry : entries) {
        const QString title = QString::fromStdString(entry.title);
        switch (entry.kind) {
        case ShelfMenuEntry::Kind::separator: menu.addSeparator(); break;
        case ShelfMenuEntry::Kind::command:
            ContextMenu::addItem(
                menu, title,
                [run = entry.run, applies] {
                    if (run && (!applies || applies())) run();
                },
                iconFor(entry));
            break;
        case ShelfMenuEntry::Kind::submenu: {
            QMenu* sub = menu.addMenu(iconFor(entry), title);
            fill(*sub, entry.children, applies);
            break;
        }
        }
    }
}

}  // namespace

ContextMenu* make(const std::vector<ShelfMenuEntry>& entries, QWidget* anchor, std::function<bool()> applies) {
    auto* menu = new ContextMenu(anchor);
    fill(*menu, entries, applies);
    return menu;
}

}  // namespace ShelfMenuView
