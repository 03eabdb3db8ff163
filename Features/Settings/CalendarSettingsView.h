#pragma once

// The Calendar page: while the calendars cannot be read, the calendar
// section's access prompt on a black card; the meeting-soon wing and how
// long before an event it shows; and, once the calendar service has listed
// them, one switch per calendar that hides it from the agenda. Each time
// the page comes on screen it asks the service to reload, so changes made
// in the desktop's settings show.

#include "Features/Settings/SettingsForm.h"
#include "Platform/Cancellable.h"
#include "Platform/CalendarStore.h"

#include <string>
#include <utility>
#include <vector>

class CalendarAccessPrompt;
class CalendarService;
class QCheckBox;
class QComboBox;
class QLabel;
class SettingsStore;

class CalendarSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    CalendarSettingsView(SettingsStore& settings, CalendarService& service, QWidget* parent = nullptr);
    ~CalendarSettingsView() override;

    // The prompt while access is not granted, else null.
    CalendarAccessPrompt* prompt() const;
    QCheckBox* activityToggle() const { return activity_; }
    QComboBox* leadPicker() const { return lead_; }
    // Whether the "Calendars" section is shown, and its switches in the service's order.
    bool showsCalendars() const;
    const std::vector<std::pair<std::string, QCheckBox*>>& calendarToggles() const { return toggles_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showAccess(CalendarAccess access);
    void showCalendars(const std::vector<CalendarSource>& calendars);
    void showHidden(const std::vector<std::string>& hidden);

    SettingsStore& settings_;
    CalendarService& service_;
    QWidget* promptHolder_ = nullptr;
    QFrame* promptCard_ = nullptr;
    CalendarAccessPrompt* prompt_ = nullptr;
    QCheckBox* activity_ = nullptr;
    QComboBox* lead_ = nullptr;
    QLabel* calendarsHeader_ = nullptr;
    QFrame* calendars_ = nullptr;
    std::vector<std::pair<std::string, QCheckBox*>> toggles_;
    Cancellables subscriptions_;
};
