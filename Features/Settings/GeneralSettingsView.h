#pragma once

// The General page: launch at login (the session's state, read when the page
// is built; a failed change shows the system's reason in red and the real
// state), the display the island uses and its shape on displays without a
// notch, the island's size, hiding in fullscreen, the tray icon, the
// first-run window again, and updates. Linux has no haptic feedback, so its
// switch is not shown (the stored setting stays as it is).

#include "Features/Settings/SettingsForm.h"
#include "Services/Settings/LaunchAtLogin.h"

#include <functional>

class LoginItem;
class Screens;
class SettingsStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class GeneralSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    // `screens` lists the attached screens (none when null); `showWelcome`
    // opens the first-run window; `checkForUpdates` asks the updater.
    GeneralSettingsView(SettingsStore& settings, LoginItem& loginItem, const Screens* screens,
                        std::function<void()> showWelcome, std::function<void()> checkForUpdates,
                        QWidget* parent = nullptr);

    QCheckBox* launchAtLoginToggle() const { return launch_; }
    QLabel* loginErrorText() const { return loginError_; }
    QComboBox* displayModePicker() const { return displayMode_; }
    QComboBox* displayPicker() const { return display_; }
    QWidget* displayRow() const { return displayRow_; }
    QComboBox* pillPicker() const { return pill_; }
    SettingsSegments* sizePicker() const { return size_; }
    QSlider* widthSlider() const { return width_; }
    QSlider* heightSlider() const { return height_; }
    QLabel* widthText() const { return widthText_; }
    QLabel* heightText() const { return heightText_; }
    QWidget* widthRow() const { return widthRow_; }
    QCheckBox* fullscreenToggle() const { return fullscreen_; }
    QCheckBox* menuBarIconToggle() const { return menuBarIcon_; }
    QPushButton* welcomeButton() const { return welcome_; }
    QPushButton* checkUpdatesButton() const { return checkUpdates_; }

private:
    void showLoginState();

    LaunchAtLogin login_;
    QCheckBox* launch_ = nullptr;
    QLabel* loginError_ = nullptr;
    QComboBox* displayMode_ = nullptr;
    QComboBox* display_ = nullptr;
    QWidget* displayRow_ = nullptr;
    QComboBox* pill_ = nullptr;
    SettingsSegments* size_ = nullptr;
    QSlider* width_ = nullptr;
    QSlider* height_ = nullptr;
    QLabel* widthText_ = nullptr;
    QLabel* heightText_ = nullptr;
    QWidget* widthRow_ = nullptr;
    QWidget* heightRow_ = nullptr;
    QCheckBox* fullscreen_ = nullptr;
    QCheckBox* menuBarIcon_ = nullptr;
    QPushButton* welcome_ = nullptr;
    QPushButton* checkUpdates_ = nullptr;
};
