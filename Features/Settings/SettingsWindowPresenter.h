#pragma once

// Makes a SettingsWindowController show the settings window while this object
// lives: the window is built on the first show, then the same window comes
// back where the user left it, on the page the controller's navigation holds.
// The window goes with this object or with the application, whichever ends
// first; the controller's presenter is removed with this object. Main thread
// only.
//
//   SettingsWindowController controller;
//   SettingsWindowPresenter presenter(controller);
//   controller.show(SettingsPage::profiles);   // builds and shows the window

#include <QPointer>

class SettingsWindow;
class SettingsWindowController;

class SettingsWindowPresenter {
public:
    // `controller` outlives this object.
    explicit SettingsWindowPresenter(SettingsWindowController& controller);
    ~SettingsWindowPresenter();
    SettingsWindowPresenter(const SettingsWindowPresenter&) = delete;
    SettingsWindowPresenter& operator=(const SettingsWindowPresenter&) = delete;

    // The window, once shown (none before).
    SettingsWindow* window() const;

private:
    void present();

    SettingsWindowController& controller_;
    QPointer<SettingsWindow> window_;
};
