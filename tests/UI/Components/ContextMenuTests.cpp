// The one menu of Korvid's views and the button that opens it: when a picked
// item's work runs, what Esc does, what the menu's guard and its window's end
// do, and where the button's menu opens.

#include "UI/Components/ContextMenu.h"
#include "UI/Components/MenuButton.h"

#include "Services/Island/IslandInteraction.h"
#include "tests/UI/MenuSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::int64_t holds() { return IslandInteraction::shared().count(CloseBlocker::menu); }

// A window with one row in it, as the island shows a list.
struct Window {
    Window() {
        auto* layout = new QVBoxLayout(window.get());
        row = new QWidget;
        row->setMinimumSize(200, 30);
        layout->addWidget(row);
        window->resize(300, 200);
        window->show();
        QApplication::processEvents();
    }
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* row;
};

// Counts the keys the window is given.
struct KeyCount : QObject {
    int keys = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        keys += event->type() == QEvent::KeyPress;
        return false;
    }
};

TEST(ContextMenu, APickedItemRunsOnceTheMenuHasClosedAndLetTheIslandGo) {
    Window window;
    const std::int64_t before = holds();
    struct Seen {
        bool menuShown;
        std::int64_t held;
    };
    std::vector<Seen> runs;
    QPointer<ContextMenu> menu = new ContextMenu(window.row);
    const auto record = [&] { runs.push_back({MenuSupport::shownMenu() != nullptr, holds()}); };
    menu->addItem(QStringLiteral("Paste"), record);
    QMenu* more = menu->addMenu(QStringLiteral("More"));
    ContextMenu::addItem(*more, QStringLiteral("Deeper"), record);
    menu->open(window.row->mapToGlobal(QPoint(4, 4)));

    // open() returns with the menu up: no event loop of its own runs under the caller.
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(holds(), before + 1);
    ASSERT_TRUE(MenuSupport::pick(*menu, QStringLiteral("Paste")));
    EXPECT_TRUE(runs.empty()) << "not inside the menu's own handling of the pick";
    ASSERT_TRUE(MenuSupport::afterMenu());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].menuShown);
    EXPECT_EQ(runs[0].held, before) << "the island may close for what the item does (a paste)";
    EXPECT_TRUE(menu.isNull()) << "a closed menu deletes itself";

    // A submenu's items run the same way.
    menu = new ContextMenu(window.row);
    more = menu->addMenu(QStringLiteral("More"));
    QAction* deeper = ContextMenu::addItem(*more, QStringLiteral("Deeper"), record);
    menu->open(window.row->mapToGlobal(QPoint(4, 4)));
    deeper->trigger();
    EXPECT_EQ(runs.size(), 1u);
    menu->close();
    ASSERT_TRUE(MenuSupport::afterMenu());
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(holds(), before);
}

TEST(ContextMenu, EscClosesTheMenuAndNothingElse) {
    Window window;
    KeyCount keys;
    window.window->installEventFilter(&keys);
    const std::int64_t before = holds();
    int runs = 0;
    QPointer<ContextMenu> menu = new ContextMenu(window.row);
    menu->addItem(QStringLiteral("Delete"), [&] { ++runs; });
    menu->open(window.row->mapToGlobal(QPoint(4, 4)));
    // Pressed with the island's window in front, as the window system hands it over.
    QTest::keyClick(window.window->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(MenuSupport::afterMenu());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(keys.keys, 0) << "the window never hears the Esc";
    EXPECT_TRUE(window.window->isVisible());
    EXPECT_TRUE(menu.isNull());
    EXPECT_EQ(holds(), before);
}

TEST(ContextMenu, ItOutlivesTheRowButNotTheWindowAndAGoneGuardDropsThePick) {
    const std::int64_t before = holds();
    int runs = 0;
    {
        // The row goes while the menu is open: the menu stays, its item runs.
        Window window;
        QPointer<ContextMenu> menu = new ContextMenu(window.row);
        menu->addItem(QStringLiteral("Pin"), [&] { ++runs; });
        menu->open(window.row->mapToGlobal(QPoint(4, 4)));
        delete window.row;
        QApplication::processEvents();
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->isVisible());
        ASSERT_TRUE(MenuSupport::pick(*menu, QStringLiteral("Pin")));
        ASSERT_TRUE(MenuSupport::afterMenu());
        EXPECT_EQ(runs, 1);

        // The window goes: the menu with it, and the island is let go.
        menu = new ContextMenu(window.window.get());
        menu->addItem(QStringLiteral("Pin"), [&] { ++runs; });
        menu->open(QPoint(10, 10));
        window.window.reset();
        EXPECT_TRUE(menu.isNull());
        EXPECT_EQ(holds(), before);
    }

    // The guard goes while the menu is open, or between the pick and its work.
    for (const bool beforePick : {true, false}) {
        SCOPED_TRACE(beforePick ? "guard gone before the pick" : "guard gone after the pick");
        Window window;
        auto guard = std::make_unique<QObject>();
        auto* menu = new ContextMenu(window.row, guard.get());
        menu->addItem(QStringLiteral("Rename…"), [&] { ++runs; });
        menu->open(window.row->mapToGlobal(QPoint(4, 4)));
        if (beforePick) guard.reset();
        ASSERT_TRUE(MenuSupport::pick(*menu, QStringLiteral("Rename…")));
        guard.reset();
        ASSERT_TRUE(MenuSupport::afterMenu());
        EXPECT_EQ(runs, 1);
    }
    EXPECT_EQ(holds(), before);
}

TEST(MenuButton, APressOpensAFreshMenuUnderTheButtonAndAPressWhileOpenClosesItOnly) {
    Window window;
    int fills = 0;
    auto* button = new MenuButton(
        QStringLiteral("Add Condition"),
        [&](ContextMenu& menu) {
            ++fills;
            menu.addItem(QStringLiteral("Resize"), [] {});
        },
        window.window.get());
    button->move(10, 10);
    button->resize(button->sizeHint());
    button->show();
    QApplication::processEvents();

    // It looks as a button with a menu of its own does: the menu's arrow drawn, room made for it.
    QPushButton usual(QStringLiteral("Add Condition"), window.window.get());
    usual.setMenu(new QMenu(&usual));
    usual.move(10, 60);
    usual.show();
    EXPECT_EQ(button->sizeHint(), usual.sizeHint());
    usual.resize(button->size());
    EXPECT_EQ(button->grab().toImage(), usual.grab().toImage());

    QTest::mousePress(button, Qt::LeftButton);
    QPointer<ContextMenu> menu = button->shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(button->isDown());
    EXPECT_GE(menu->geometry().top(), button->mapToGlobal(button->rect().bottomLeft()).y());
    EXPECT_EQ(menu.data(), MenuSupport::shownMenu());

    // A press on the button while the menu is open, as the window system
    // hands it on once the menu closed.
    menu->close();
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    ASSERT_TRUE(MenuSupport::afterMenu());
    EXPECT_EQ(fills, 1) << "the press that closed the menu opened it again";
    EXPECT_FALSE(button->isDown());

    // On a later turn a press opens it again, filled afresh.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->shownMenu());
    EXPECT_EQ(fills, 2);
    button->shownMenu()->close();
    ASSERT_TRUE(MenuSupport::afterMenu());
}

}  // namespace
