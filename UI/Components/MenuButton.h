#pragma once

// A push button with a menu: the style's menu arrow drawn on it, and a press
// opening a ContextMenu below it, filled afresh by `fill` each time, so the
// menu is sound whatever happens while it is open (see ContextMenu). The
// button is the menu's guard: once it is gone, picking an item does nothing.
// A press that closes the menu (a click on the button while it is open)
// only closes it.

#include "UI/Components/ContextMenu.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

class MenuButton final : public QPushButton {
    Q_OBJECT

public:
    using Fill = std::function<void(ContextMenu& menu)>;

    MenuButton(const QString& text, Fill fill, QWidget* parent = nullptr);

    // Opens the menu below the button, as a press does, and answers it (none
    // when `fill` offers nothing); the menu while it is open.
    ContextMenu* openMenu();
    ContextMenu* shownMenu() const { return shown_ && shown_->isOpen() ? shown_.data() : nullptr; }

    // Room for the arrow as well, as QPushButton makes for a menu of its own.
    QSize sizeHint() const override;

protected:
    void initStyleOption(QStyleOptionButton* option) const override;

private:
    Fill fill_;
    QPointer<ContextMenu> shown_;
    // Set from the menu's closing to the next turn of the event loop: the
    // press that closed it is handed on to the button and must not reopen it.
    bool justClosed_ = false;
};
