#include "App/TrayStatusItem.h"

#include "Services/Shell/AppResources.h"
#include "UI/MenuBarIcon.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

QString text(const char* english) { return QString::fromStdString(AppResources::localized(english)); }

}  // namespace

TrayStatusItem::TrayStatusItem(AppEnvironment::StatusMenuActions actions)
    : menu_(std::make_unique<QMenu>()), icon_(std::make_unique<QSystemTrayIcon>()) {
    QAction* settings = menu_->addAction(text("Settings…"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QObject::connect(settings, &QAction::triggered, [f = actions.openSettings] { f(); });
    QAction* updates = menu_->addAction(text("Check for Updates…"));
    QObject::connect(updates, &QAction::triggered, [f = actions.checkForUpdates] { f(); });
    menu_->addSeparator();
    QAction* quit = menu_->addAction(text("Quit Korvid"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, [f = actions.quit] { f(); });

    icon_->setIcon(MenuBarIcon::make());
    icon_->setToolTip(text("Korvid"));
    icon_->setContextMenu(menu_.get());
    // A left click opens the same menu (the desktop opens it on a right click).
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, menu_.get(),
                     [menu = menu_.get(), icon = icon_.get()](QSystemTrayIcon::ActivationReason reason) {
                         if (reason != QSystemTrayIcon::Trigger || menu->isVisible()) return;
                         const QRect place = icon->geometry();
                         menu->popup(place.isValid() ? place.bottomLeft() : QCursor::pos());
                     });
    icon_->show();
}

TrayStatusItem::~TrayStatusItem() {
    icon_->hide();
    icon_->setContextMenu(nullptr);
}
