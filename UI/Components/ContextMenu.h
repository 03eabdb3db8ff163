#pragma once

// The one way Korvid's views show a menu: a row's or tile's context menu, a
// button's menu, the island's own popup. Whatever happens while it is open (a
// list rebuilt, its row deleted, the entry gone, the section switched), the
// menu and the program stay sound:
//
// - The menu belongs to the window of the view it is opened on, never to a
//   row or tile, so a rebuild never deletes it; the window's end (a quit)
//   takes it along.
// - It is shown with popup(), never exec(): no event loop of its own runs
//   under the handler of the view that opened it, so no view is deleted
//   while its handler still runs.
// - While shown it holds the island open (CloseBlocker::menu); once hidden
//   (an item picked, Esc, a click elsewhere) it deletes itself.
// - A picked item's work runs on a later turn of the event loop, after the
//   menu has closed, and only while the menu's guard (if it has one) exists.
//   The work names its entry by id and looks it up again when it runs: an
//   entry that went while the menu was open is left alone, and one that is
//   still there is the one acted on, wherever the list moved it.
//
//   auto* menu = new ContextMenu(this);
//   menu->addItem(localized("Unpin"), [&service, id] {
//       if (const auto item = findItem(service, id)) service.unpin(*item);
//   });
//   menu->open(event->globalPos());

#include "Platform/Cancellable.h"

#include <QMenu>
#include <QPointer>

#include <functional>

class ContextMenu final : public QMenu {
    Q_OBJECT

public:
    // `anchor`: the view the menu is opened on; its window owns the menu
    // (none: the menu owns itself). `guard`: what the items' work reaches
    // besides long-lived services; once it is destroyed, picking an item
    // does nothing.
    explicit ContextMenu(QWidget* anchor, QObject* guard = nullptr);
    ~ContextMenu() override;

    // Adds an item whose `work` runs when it is picked (as described above).
    QAction* addItem(const QString& text, std::function<void()> work, const QIcon& icon = {});
    // The same in `submenu`, one of this menu's submenus (made by addMenu).
    static QAction* addItem(QMenu& submenu, const QString& text, std::function<void()> work, const QIcon& icon = {});

    // Shows the menu with its corner at `at` (global) and returns at once; a
    // menu without items is deleted instead. A menu is opened once.
    void open(const QPoint& at);
    bool isOpen() const { return hold_.isActive(); }

private:
    // The top menu of `menu` (itself or the ContextMenu it is a submenu of).
    static ContextMenu* owner(QMenu& menu);

    QPointer<QObject> guard_;
    bool guarded_;
    Cancellable hold_;
};
