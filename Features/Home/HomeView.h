#pragma once

// The home section: the clock and date, the weather badge and the battery
// on the top row; under it the next calendar event with a "Join" button for
// its meeting; in the full (large) view the downloads summary and keep-awake
// strip at the bottom. It holds no state: it shows the calendar, battery and
// weather services, redrawn when they change and at the start of every
// minute (the time is the main queue's).
//
// (Headers of Qt objects stay clear of <compare>, which moc cannot read: the
// event is only declared here.)

#include "Platform/Cancellable.h"
#include "Platform/WorkItem.h"

#include <QWidget>

#include <memory>

struct AgendaEvent;
class BatteryService;
class CalendarService;
class DownloadsService;
class KeepAwakeService;
class QHBoxLayout;
class QLabel;
class SymbolView;
class ToolbarTextButton;
class WeatherBadge;
class WeatherService;
class Workspace;

// What the home view reads and drives: the calendars, the battery, and the
// desktop that opens meeting links; the weather badge, and in the full view
// the downloads summary and the keep-awake strip.
struct HomeServices {
    CalendarService& calendar;
    BatteryService& battery;
    Workspace& workspace;
    WeatherService& weather;
    DownloadsService& downloads;
    KeepAwakeService& keepAwake;
};

class HomeView : public QWidget {
    Q_OBJECT

public:
    HomeView(HomeServices services, bool large, QWidget* parent = nullptr);
    ~HomeView() override;

    bool isLarge() const { return large_; }

    // What is shown now, for tests.
    QLabel* clock() const { return clock_; }
    QLabel* date() const { return date_; }
    // The battery label (symbol and level); hidden without a reading.
    QWidget* battery() const { return battery_; }
    SymbolView* batterySymbol() const { return batterySymbol_; }
    QLabel* batteryText() const { return batteryText_; }
    // The next-event row; hidden without access or an upcoming event.
    QWidget* eventRow() const { return eventRow_; }
    QLabel* eventTitle() const { return eventTitle_; }
    QLabel* eventTime() const { return eventTime_; }
    ToolbarTextButton* joinButton() const { return join_; }

    // Re-reads the services and the time.
    void refresh();

    // The clock's row: the event row below it is left out when the view is too short.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleMinute();
    void alignBaselines();
    void join();

    HomeServices services_;
    bool large_;
    QLabel* clock_ = nullptr;
    QLabel* date_ = nullptr;
    WeatherBadge* weather_ = nullptr;
    QWidget* battery_ = nullptr;
    SymbolView* batterySymbol_ = nullptr;
    QLabel* batteryText_ = nullptr;
    QWidget* eventRow_ = nullptr;
    QWidget* eventDot_ = nullptr;
    QLabel* eventTitle_ = nullptr;
    QLabel* eventTime_ = nullptr;
    ToolbarTextButton* join_ = nullptr;
    std::shared_ptr<const AgendaEvent> shownEvent_;  // the event in the row, if any
    QString fullEventTitle_;

    Cancellables subscriptions_;
    WorkItem nextMinute_;
};
