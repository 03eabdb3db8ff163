#include "UI/Components/MenuButton.h"

#include "UI/Components/ContextMenu.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>

MenuButton::MenuButton(const QString& text, Fill fill, QWidget* parent)
    : QPushButton(text, parent), fill_(std::move(fill)) {
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (!justClosed_) openMenu();
    });
}

ContextMenu* MenuButton::openMenu() {
    if (shown_ && shown_->isOpen()) return shown_;
    auto* menu = new ContextMenu(this, this);
    if (fill_) fill_(*menu);
    connect(menu, &QMenu::aboutToHide, this, [this] {
        setDown(false);
        justClosed_ = true;
        QTimer::singleShot(0, this, [this] { justClosed_ = false; });
    });
    menu->open(mapToGlobal(rect().bottomLeft()));
    if (!menu->isOpen()) return nullptr;  // nothing to offer: the menu is gone
    shown_ = menu;
    setDown(true);
    return menu;
}

QSize MenuButton::sizeHint() const {
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);
    int width = 0, height = 0;
    if (!icon().isNull()) {
        width = iconSize().width() + 4;
        height = iconSize().height();
    }
    const bool titled = !text().isEmpty();
    const QSize words = fontMetrics().size(Qt::TextShowMnemonic, titled ? text() : QStringLiteral("XXXX"));
    if (titled || width == 0) width += words.width();
    if (titled || height == 0) height = std::max(height, words.height());
    // The arrow's size depends on the height.
    option.rect.setSize(QSize(width, height));
    width += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height), this);
}

void MenuButton::initStyleOption(QStyleOptionButton* option) const {
    QPushButton::initStyleOption(option);
    option->features |= QStyleOptionButton::HasMenu;
}
