#include "UI/Components/MenuButton.h"

#include "UI/Components/ContextMenu.h"

#include <QStyleOptionButton>
#include <QTimer>

MenuButton::MenuButton(const QString& text, Fill fill, QWidget* parent)
    : QPushButton(text, parent), fill_(std::move(fill)) {
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (!justClosed_) openMenu();
    });
}

ContextMenu* MenuButton::openMenu() {
    if (shown_) return shown_;
    auto* menu = new ContextMenu(this, this);
    if (fill_) fill_(*menu);
    connect(menu, &QMenu::aboutToHide, this, [this] {
        setDown(false);
        justClosed_ = true;
        QTimer::singleShot(0, this, [this] { justClosed_ = false; });
    });
    shown_ = menu;
    setDown(true);
    menu->open(mapToGlobal(rect().bottomLeft()));
    if (!menu->isOpen()) {
        setDown(false);
        return nullptr;
    }
    return menu;
}

void MenuButton::initStyleOption(QStyleOptionButton* option) const {
    QPushButton::initStyleOption(option);
    option->features |= QStyleOptionButton::HasMenu;
}
