#pragma once

// The tray item: the emblem with the accessibility text "Korvid" and a menu,
// opened by a left or a right click, of three entries, "Settings…" (Ctrl+,), "Check for Updates…", a separator
// and "Quit Korvid" (Ctrl+Q). It is shown while it exists. The desktop shows
// it through StatusNotifierItem or the XEmbed tray, whichever it has; with
// neither it stays invisible, and the island and the hot keys still work.

#include "App/AppEnvironment.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;

class TrayStatusItem final : public AppEnvironment::StatusItem {
public:
    explicit TrayStatusItem(AppEnvironment::StatusMenuActions actions);
    ~TrayStatusItem() override;

    QMenu& menu() { return *menu_; }
    QSystemTrayIcon& icon() { return *icon_; }

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};
