#include "Features/Shelf/ShelfMenuView.h"

#include "UI/Components/ApplicationIcon.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace ShelfMenuView {

namespace {

QIcon iconFor(const ShelfMenuEntry& entry) {
    if (!entry.applicationIcon.empty()) return ApplicationIcon::named(entry.applicationIcon);
    if (entry.symbol.empty()) return {};
    return QIcon(QPixmap::fromImage(SymbolTable::image(entry.symbol, 12, DesignTokens::FormPalette::menuSymbol, 2.0)));
}

void fill(QMenu& menu, const std::vector<ShelfMenuEntry>& entries) {
    for (const auto& entry : entries) {
        const QString title = QString::fromStdString(entry.title);
        switch (entry.kind) {
        case ShelfMenuEntry::Kind::separator: menu.addSeparator(); break;
        case ShelfMenuEntry::Kind::command: {
            QAction* action = menu.addAction(iconFor(entry), title);
            QObject::connect(action, &QAction::triggered, &menu, [run = entry.run] {
                if (run) run();
            });
            break;
        }
        case ShelfMenuEntry::Kind::submenu: {
            QMenu* sub = menu.addMenu(iconFor(entry), title);
            fill(*sub, entry.children);
            break;
        }
        }
    }
}

}  // namespace

QMenu* make(const std::vector<ShelfMenuEntry>& entries, QWidget* parent) {
    auto* menu = new QMenu(parent);
    fill(*menu, entries);
    return menu;
}

}  // namespace ShelfMenuView
