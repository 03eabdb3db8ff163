// The tray item's menu, opened as the desktop's tray reports a click.

#include "App/TrayStatusItem.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

TEST(TrayStatusItemTest, ALeftClickOpensTheSameMenuAsARightClick) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "TrayStatusItemTests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    if (!QApplication::instance()) application = std::make_unique<QApplication>(argc, argv);

    int settings = 0;
    TrayStatusItem item({[&settings] { ++settings; }, [] {}, [] {}});
    EXPECT_EQ(item.icon().contextMenu(), &item.menu());  // the right click's menu
    EXPECT_FALSE(item.menu().isVisible());

    // The tray reports a left click as the icon's trigger.
    Q_EMIT item.icon().activated(QSystemTrayIcon::Trigger);
    QApplication::processEvents();
    ASSERT_TRUE(item.menu().isVisible());
    item.menu().actions().front()->trigger();
    EXPECT_EQ(settings, 1);
    item.menu().hide();

    // A double click or a middle click opens nothing.
    for (QSystemTrayIcon::ActivationReason other : {QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick}) {
        Q_EMIT item.icon().activated(other);
        QApplication::processEvents();
        EXPECT_FALSE(item.menu().isVisible()) << other;
    }
}

}  // namespace
