#pragma once

// The settings window: one normal top-level window ("Korvid Settings", fixed
// 780 × 500 points) with a 170-point sidebar of every page and, beside it,
// the selected page under its title. The selection is the SettingsNavigation
// it is given: the sidebar writes it and follows it, and the page on show is
// always the highlighted row's. The user moves the sidebar's selection but
// cannot empty it (clicks on the empty space under the rows, a Ctrl+click or
// Ctrl+Space on the selected row change nothing). The page view is built when
// its page is selected and deleted when another is; with no page chosen (only
// code clears it) the General page shows under an empty title and no row is
// highlighted. Closing only hides the window; it closes with Escape and
// Ctrl+W as preference windows on this desktop do, once the control with the
// focus has let the key go (an open list or a shortcut being recorded takes
// Escape itself).
//
// SettingsWindowPresenter makes SettingsWindowController show this window.
// Main thread only.

#include "IslandCore/Settings/SettingsPage.h"
#include "Platform/Cancellable.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QKeyEvent;
class QLabel;
class QListWidget;
class QVBoxLayout;
class SettingsNavigation;

class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 780;
    static constexpr int height = 500;
    static constexpr int sidebarWidth = 170;

    // `navigation` outlives the window.
    explicit SettingsWindow(SettingsNavigation& navigation, QWidget* parent = nullptr);

    QListWidget* sidebar() const { return sidebar_; }
    // The navigation title above the page ("" when nothing is selected).
    QString pageTitle() const;
    // The page on show and its view.
    SettingsPage shownPage() const { return shownPage_; }
    QWidget* pageView() const { return pageView_.data(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void follow(const std::optional<SettingsPage>& page);

    SettingsNavigation& navigation_;
    QListWidget* sidebar_;
    QLabel* title_;
    QVBoxLayout* detail_;
    QPointer<QWidget> pageView_;
    SettingsPage shownPage_ = SettingsPage::general;
    Cancellable followed_;
};
