#pragma once

// Drives a view's menu as a user does, whether the menu runs an event loop of
// its own while it is open (QMenu::exec) or not (popup): the menu is opened
// on a widget, then `steps` run one after another on later turns of the
// event loop while it is open (a change of the service behind the view,
// waiting for the view to catch up, picking an item), each until it answers
// true. A menu run by exec is open while the event that opened it is still
// being delivered, so the steps run from a timer either way.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

namespace MenuSupport {

// The menu that is open, if any.
inline QMenu* shownMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// The item of `menu` with `text`, or null.
inline QAction* item(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

// Picks the item with `text` as the keyboard does (highlighted, then Return);
// Esc when `text` is empty. False when the menu has no such item.
inline bool pick(QMenu& menu, const QString& text) {
    if (text.isEmpty()) {
        QTest::keyClick(&menu, Qt::Key_Escape);
        return true;
    }
    QAction* action = item(menu, text);
    if (!action) return false;
    menu.setActiveAction(action);
    QTest::keyClick(&menu, Qt::Key_Return);
    return true;
}

// How the menu is opened: the target's context menu (what a right click
// delivers), or a left click on a button that has a menu.
enum class Opening { contextMenu, buttonClick };

// Runs before each step; the step gets the menu (null once it is gone).
using Step = std::function<bool(QPointer<QMenu>& menu)>;

// Turns the event loop (with `turn` before each) until `done` answers true;
// false when it still does not after a generous deadline.
inline bool turnUntil(const std::function<bool()>& done, const std::function<void()>& turn = {}) {
    QTimer ticks;  // something to wake up for while nothing else happens
    ticks.start(5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (turn) turn();
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Opens the menu on `target` and runs `steps` while it is open; true once the
// last step has answered true, false when the menu never opened or the steps
// did not end within a generous deadline. `turn` runs before each step (a
// virtual clock's due work).
inline bool whileOpen(QWidget& target, const std::vector<Step>& steps, const std::function<void()>& turn = {},
                      Opening opening = Opening::contextMenu) {
    QPointer<QMenu> menu;
    std::size_t next = 0;
    bool opened = false;
    QTimer ticks;
    ticks.setInterval(2);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!opened) {
            menu = shownMenu();
            opened = menu != nullptr;
            return;
        }
        if (next >= steps.size()) return;
        if (turn) turn();
        if (steps[next](menu)) ++next;
        if (next >= steps.size()) ticks.stop();
    });
    ticks.start();
    if (opening == Opening::contextMenu) {
        const QPoint centre = target.rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre, target.mapToGlobal(centre));
        QApplication::sendEvent(&target, &event);
    } else {
        // The release goes to the button only while it is still there.
        QPointer<QWidget> button(&target);
        QTest::mousePress(&target, Qt::LeftButton);
        if (button) QTest::mouseRelease(button, Qt::LeftButton);
    }
    const bool ended = turnUntil([&] { return opened && next >= steps.size(); });
    ticks.stop();
    return ended;
}

// Lets the menu's end and a picked item's work run: true once no menu is open
// and the turns after it have run.
inline bool afterMenu(const std::function<void()>& turn = {}) {
    turnUntil([] { return shownMenu() == nullptr; }, turn);
    // The picked item's work runs on the next turn, the menu's deletion with it.
    for (int i = 0; i < 3; ++i) {
        if (turn) turn();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return !shownMenu();
}

}  // namespace MenuSupport
