#pragma once

// The calendar section's views over the calendar service: the expanded
// view shows the next event as one large row, the full view a day's agenda
// beside a month grid; both show an access prompt while the calendars
// cannot be read. They hold no timers: every rebuild (on each change the
// service publishes) reads the clock again.

// moc cannot read the standard <compare> header that dates bring in.
#ifndef Q_MOC_RUN
#include "IslandCore/Calendar/AgendaEvent.h"
#include "IslandCore/Foundation/Calendar.h"
#endif
#include "Platform/Cancellable.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class CalendarService;
class FeatureRegistry;
class ElidedLabel;
class QLabel;
class QVBoxLayout;
class ToolbarTextButton;
class Workspace;

namespace CalendarViews {

// What the views read and drive: the calendars, and the desktop that opens meeting links.
struct Services {
    CalendarService& calendar;
    Workspace& workspace;
};

// Gives the calendar module its views over those services; App/ calls it once at start-up.
void registerViews(FeatureRegistry& registry, Services services);

// The locale's short time of day ("9:30 AM", "09:30") in the calendar's zone.
QString timeOfDay(Date date, const Calendar& calendar);

}  // namespace CalendarViews

// Shown while access is not granted: "See your agenda here" with "Allow
// Access", or (denied) "Calendar access is off" with "Open System Settings".
class CalendarAccessPrompt : public QWidget {
    Q_OBJECT
public:
    CalendarAccessPrompt(CalendarService& service, bool denied, QWidget* parent = nullptr);
    QString title() const;
    ToolbarTextButton* button() const { return button_; }

private:
    QLabel* title_ = nullptr;
    ToolbarTextButton* button_ = nullptr;
};

// One event: its colour bar, title and time line, and "Join" while it has a
// meeting link and has not ended. A double click opens the calendar
// application.
class CalendarEventRow : public QWidget {
    Q_OBJECT
public:
    CalendarEventRow(CalendarViews::Services services, AgendaEvent event, bool prominent, Date now,
                     const Calendar& calendar, QWidget* parent = nullptr);
    const AgendaEvent& event() const { return event_; }
    QString titleText() const;
    QString timeText() const;
    QWidget* joinButton() const { return join_; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CalendarService& service_;
    AgendaEvent event_;
    ElidedLabel* title_ = nullptr;
    ElidedLabel* time_ = nullptr;
    QWidget* join_ = nullptr;
};

// The month of the service's displayed month as six weeks of day cells under
// a header (month title, previous, today, next) and the weekday symbols. A
// press picks what it lands on; the grid takes the press and its release.
class CalendarMonthGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 230;
    CalendarMonthGrid(CalendarService& service, Calendar calendar, std::function<Date()> selectedDay,
                      std::function<void(Date)> select, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The header's month title and weekday symbols as drawn.
    QString monthTitle() const;
    std::vector<QString> weekdayHeaders() const;
    // The 42 days shown, and where each cell is.
    std::vector<Date> days() const;
    QRectF cellRect(int index) const;
    QRectF previousButtonRect() const;
    QRectF todayButtonRect() const;
    QRectF nextButtonRect() const;
    // Moves the displayed month by `months` (the selected day stays).
    void shift(int months);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CalendarService& service_;
    Calendar calendar_;
    std::function<Date()> selectedDay_;
    std::function<void(Date)> select_;
};

// The section: `full` picks the full presentation.
class CalendarSectionView : public QWidget {
    Q_OBJECT
public:
    // `calendar` overrides the user's calendar (tests).
    CalendarSectionView(CalendarViews::Services services, bool full, std::optional<Calendar> calendar = std::nullopt,
                        QWidget* parent = nullptr);
    ~CalendarSectionView() override;

    Date selectedDay() const { return selectedDay_; }
    void setSelectedDay(Date day);
    // What is shown now (null where that part is not).
    CalendarAccessPrompt* prompt() const;
    CalendarMonthGrid* grid() const;
    std::vector<CalendarEventRow*> rows() const;
    QString heading() const;
    bool showsNoEvents() const;
    bool showsEmptyState() const;

    // Rebuilds from the service now (changes arrive through the main queue).
    void rebuild();

private:
    CalendarViews::Services services_;
    bool full_;
    Calendar calendar_;
    Date selectedDay_;
    QWidget* content_ = nullptr;
    std::vector<Cancellable> subscriptions_;
};
