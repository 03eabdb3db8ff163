#pragma once

// The Clipboard page: whether the history records and how many entries it
// keeps, clearing it, when the system clipboard is emptied, the applications
// never recorded from, the copy alerts in the island and pasting directly
// into the active application. The last two need accessibility: turning one
// on asks for it, and an orange hint with a way to the desktop's settings
// stays while it is missing. Accessibility is read again each time the page
// comes on screen.
//
// The clipboard history and its copy alerts are told through `Actions`
// (App/ gives them; an empty one does nothing, and without clearHistory the
// clear button is disabled).

#include "Features/Settings/SettingsForm.h"

#include <QMessageBox>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class OpenPanel;
class Permissions;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class SettingsStore;
class Workspace;

class ClipboardSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    struct Actions {
        // Removes every entry that is not pinned.
        std::function<void()> clearHistory;
        // Starts or stops the copy alerts after their setting changed.
        std::function<void()> refreshToast;
    };
    struct Backends {
        SettingsStore& settings;
        Permissions& permissions;
        // Names the excluded applications (by their entries' Name=).
        Workspace& workspace;
        // Lets the user pick an application's desktop entry; none: "Add App…" is disabled.
        OpenPanel* panel = nullptr;
        // The folders that hold desktop entries ($XDG_DATA_HOME/applications, then the system's);
        // the picker starts in the last one that exists.
        std::vector<std::filesystem::path> applicationFolders;
    };

    ClipboardSettingsView(Backends backends, Actions actions, QWidget* parent = nullptr);
    ~ClipboardSettingsView() override;

    QCheckBox* enabledToggle() const { return enabled_; }
    QCheckBox* pausedToggle() const { return paused_; }
    QComboBox* limitPicker() const { return limit_; }
    QPushButton* clearButton() const { return clear_; }
    // The clear-history confirmation while it is up.
    QMessageBox* confirmation() const { return confirmation_.data(); }
    QComboBox* autoClearPicker() const { return autoClear_; }
    QCheckBox* clearOnSleepToggle() const { return clearOnSleep_; }
    QCheckBox* clearOnLockToggle() const { return clearOnLock_; }
    QListWidget* excludedList() const { return excluded_; }
    QPushButton* addAppButton() const { return addApp_; }
    QPushButton* removeAppButton() const { return removeApp_; }
    const std::optional<std::string>& selectedApp() const { return selectedApp_; }
    QCheckBox* toastToggle() const { return toast_; }
    QWidget* toastHint() const { return toastHint_; }
    QWidget* durationRow() const { return durationRow_; }
    QComboBox* durationPicker() const { return duration_; }
    QCheckBox* directPasteToggle() const { return directPaste_; }
    QWidget* pasteHint() const { return pasteHint_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* excludedAppsBox();
    void showExcluded(const std::vector<std::string>& ids);
    void addApp();
    void confirmClear();
    void updateHints();
    QWidget* hint(const QString& message, bool stacked);

    Backends b_;
    Actions actions_;
    QCheckBox* enabled_ = nullptr;
    QCheckBox* paused_ = nullptr;
    QComboBox* limit_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPointer<QMessageBox> confirmation_;
    QComboBox* autoClear_ = nullptr;
    QCheckBox* clearOnSleep_ = nullptr;
    QCheckBox* clearOnLock_ = nullptr;
    QListWidget* excluded_ = nullptr;
    QPushButton* addApp_ = nullptr;
    QPushButton* removeApp_ = nullptr;
    std::optional<std::string> selectedApp_;
    QCheckBox* toast_ = nullptr;
    QWidget* toastHint_ = nullptr;
    QWidget* durationRow_ = nullptr;
    QComboBox* duration_ = nullptr;
    QCheckBox* directPaste_ = nullptr;
    QWidget* pasteHint_ = nullptr;
    // The values the hints depend on, as last announced.
    bool toastOn_ = false;
    bool pasteOn_ = false;
    bool trusted_ = false;
};
