#pragma once

// The Permissions page: the three optional permissions (calendars, camera,
// accessibility), what each is used for, whether Korvid holds it, and one
// button each to ask for it or to open the desktop's settings. An orange
// note says when accessibility is held but nothing uses it. Accessibility
// is read again each time the page comes on screen; the camera at each
// redraw.

#include "Features/Settings/SettingsForm.h"
#include "IslandCore/Permissions/OnboardingPermission.h"
#include "Platform/CalendarStore.h"
#include "Platform/Cancellable.h"

#include <array>

class CalendarService;
class Permissions;
class QLabel;
class QPushButton;
class SettingsStore;

class PermissionsSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    // The permissions the page has a row for, in its order: what other views
    // may send the user here for.
    static constexpr std::array<OnboardingPermission, 3> kRows{
        OnboardingPermission::calendars, OnboardingPermission::camera, OnboardingPermission::accessibility};

    PermissionsSettingsView(SettingsStore& settings, Permissions& permissions, CalendarService& calendar,
                            QWidget* parent = nullptr);
    ~PermissionsSettingsView() override;

    struct Row {
        QLabel* title = nullptr;
        QLabel* detail = nullptr;
        QLabel* status = nullptr;
        QPushButton* button = nullptr;
        QLabel* reason = nullptr;  // why the session cannot give it, when known
    };
    const Row& calendarRow() const { return calendar_; }
    const Row& cameraRow() const { return camera_; }
    const Row& accessibilityRow() const { return accessibility_; }
    QLabel* unusedWarning() const { return unused_; }

    // Reads everything again (the owners publish on the main queue; tests call it).
    void redraw();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Row addPermission(QFrame* section, const QString& title, const QString& detail);
    void showRow(const Row& row, bool granted, const QString& buttonTitle, OnboardingPermission permission);

    SettingsStore& settings_;
    Permissions& permissions_;
    CalendarService& calendarService_;
    Row calendar_;
    Row camera_;
    Row accessibility_;
    QLabel* unused_ = nullptr;
    Cancellables subscriptions_;
};
