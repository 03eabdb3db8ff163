#include "Features/Calendar/CalendarViews.h"

#include "Features/Calendar/UserCalendar.h"
#include "Features/Music/ElidedLabel.h"
#include "IslandCore/Calendar/CalendarSupport.h"
#include "Island/WidgetView.h"
#include "Platform/MainQueue.h"
#include "Platform/Workspace.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Shell/AppResources.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/HoverButton.h"
#include "UI/Components/SymbolTable.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"
#include "UI/RebuiltContent.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using LabelSupport::localized;

std::string localeID() { return LabelSupport::localeID(); }

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* l = LabelSupport::makeLabel(font, color, parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

// One line that ends in "…" where it does not fit.
ElidedLabel* elidedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new ElidedLabel(font, color, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFullText(text);
    return l;
}

QColor colorOf(const AgendaEvent& event) {
    const auto& c = event.color;
    if (c.size() < 3) return DesignTokens::Palette::grey;
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]));
}

QFont roundedSystemFont(double size, QFont::Weight weight = QFont::Normal) {
    QFont font = DesignTokens::Typography::body();
    font.setPixelSize(static_cast<int>(size));
    font.setWeight(weight);
    return font;
}

Date now() { return MainQueue::shared().now(); }

// A bar of the event's colour, rounded at radius 2.
class ColorBar : public QWidget {
public:
    ColorBar(const QColor& color, int height, QWidget* parent) : QWidget(parent), color_(color) {
        setFixedSize(3, height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    QColor color_;
};

// "Join" with the camera symbol, black on a green capsule.
class JoinButton : public HoverButton {
public:
    static constexpr int kSymbol = 11;
    JoinButton(std::function<void()> action, QWidget* parent) : HoverButton(std::move(action), parent) {
        setText(localized("Join"));
        setFont(DesignTokens::Typography::caption());
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {8 + kSymbol + 4 + metrics.horizontalAdvance(text()) + 8, metrics.height() + 6};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(isHovering() ? DesignTokens::Palette::successHover : DesignTokens::Palette::success);
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        SymbolTable::paint(painter, QRectF(8, (r.height() - kSymbol) / 2, kSymbol, kSymbol), "video.fill", kSymbol,
                           Qt::black);
        painter.setFont(font());
        painter.setPen(Qt::black);
        painter.drawText(QRectF(8 + kSymbol + 4, 0, r.width() - kSymbol - 20, r.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

}  // namespace

namespace CalendarViews {

void registerViews(FeatureRegistry& registry, Services services) {
    registry.setViewFactory("calendar", [services](FeatureModule&, FeatureViewKind kind) {
        return std::make_unique<WidgetView>(new CalendarSectionView(services, kind == FeatureViewKind::full));
    });
}

QString timeOfDay(Date date, const Calendar& calendar) {
    return QString::fromStdString(CalendarSupport::format(date, "jmm", calendar, localeID()));
}

}  // namespace CalendarViews

// --- Access prompt ---

CalendarAccessPrompt::CalendarAccessPrompt(CalendarService& service, bool denied, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolView("calendar.badge.exclamationmark", 22, DesignTokens::Palette::secondaryText, this), 0,
                   Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    title_ = label(localized(denied ? "Calendar access is off" : "See your agenda here"),
                   DesignTokens::Typography::title(), DesignTokens::Palette::primaryText, this);
    column->addWidget(title_);
    column->addWidget(elidedLabel(localized("Read-only. Events never leave your computer."),
                                  DesignTokens::Typography::caption(), DesignTokens::Palette::secondaryText, this));
    row->addLayout(column, 1);
    // Denied here means Evolution Data Server could not be reached, which no
    // settings application can change: the calendars are asked for again.
    button_ = new ToolbarTextButton(
        localized(denied ? "Try Again" : "Allow Access"), [&service] { service.requestAccess(); }, this);
    row->addWidget(button_, 0, Qt::AlignVCenter);
}

QString CalendarAccessPrompt::title() const { return title_->text(); }

// --- Event row ---

CalendarEventRow::CalendarEventRow(CalendarViews::Services services, AgendaEvent event, bool prominent, Date now,
                                   const Calendar& calendar, QWidget* parent)
    : QWidget(parent), service_(services.calendar), event_(std::move(event)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ColorBar(colorOf(event_), prominent ? 34 : 26, this), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    title_ = elidedLabel(QString::fromStdString(event_.title),
                         prominent ? DesignTokens::Typography::title() : DesignTokens::Typography::body(),
                         DesignTokens::Palette::primaryText, this);
    CalendarSupport::TimeWords words{AppResources::localized("All day"), AppResources::localized("now")};
    time_ = elidedLabel(
        QString::fromStdString(CalendarSupport::timeText(
            event_, now, words, [&calendar](Date d) { return CalendarViews::timeOfDay(d, calendar).toStdString(); })),
        DesignTokens::Typography::caption(), DesignTokens::Palette::secondaryText, this);
    for (QLabel* line : {title_, time_}) line->setMinimumWidth(20);
    column->addWidget(title_);
    column->addWidget(time_);
    row->addLayout(column, 1);
    if (CalendarSupport::meetingLink(event_) && event_.end > now) {
        const AgendaEvent copy = event_;
        Workspace* workspace = &services.workspace;
        join_ = new JoinButton(
            [copy, workspace] {
                // Looked up again: only what the event holds now is opened.
                if (const auto link = CalendarSupport::meetingLink(copy)) workspace->openURL(*link);
            },
            this);
        row->addWidget(join_, 0, Qt::AlignVCenter);
    }
    setAccessibleDescription(localized("Open in Calendar"));
}

QString CalendarEventRow::titleText() const { return title_->fullText(); }
QString CalendarEventRow::timeText() const { return time_->fullText(); }

void CalendarEventRow::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    service_.openInCalendar(event_);
}

// --- Month grid ---

namespace {

constexpr double kHeaderHeight = 18;
constexpr double kWeekdayHeight = 12;
constexpr double kCellHeight = 18 + 1 + 3;
constexpr double kRowSpacing = 1;
constexpr double kButton = 16;
// A week's row at its tightest: a 15-point day circle and its event dot.
constexpr double kMinimumRow = 15 + 1 + 3 + kRowSpacing;

}  // namespace

CalendarMonthGrid::CalendarMonthGrid(CalendarService& service, Calendar calendar, std::function<Date()> selectedDay,
                                     std::function<void(Date)> select, QWidget* parent)
    : QWidget(parent),
      service_(service),
      calendar_(std::move(calendar)),
      selectedDay_(std::move(selectedDay)),
      select_(std::move(select)) {
    setFixedWidth(kWidth);
    // A short island gets the weeks a little closer together.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
}

QSize CalendarMonthGrid::minimumSizeHint() const {
    return {kWidth, static_cast<int>(kHeaderHeight + 4 + kWeekdayHeight + kRowSpacing + 6 * kMinimumRow)};
}

QSize CalendarMonthGrid::sizeHint() const {
    return {kWidth,
            static_cast<int>(kHeaderHeight + 4 + kWeekdayHeight + kRowSpacing + 6 * (kCellHeight + kRowSpacing))};
}

QString CalendarMonthGrid::monthTitle() const {
    return QString::fromStdString(
        CalendarSupport::format(service_.displayedMonth.value(), "MMMMy", calendar_, localeID()));
}

std::vector<QString> CalendarMonthGrid::weekdayHeaders() const {
    std::vector<QString> result;
    for (const std::string& s : CalendarSupport::rotatedWeekdays(CalendarSupport::veryShortWeekdaySymbols(localeID()),
                                                                 calendar_.firstWeekday()))
        result.push_back(QString::fromStdString(s));
    return result;
}

std::vector<Date> CalendarMonthGrid::days() const {
    return CalendarSupport::monthGrid(service_.displayedMonth.value(), calendar_);
}

QRectF CalendarMonthGrid::cellRect(int index) const {
    const double column = width() / 7.0;
    const double top = kHeaderHeight + 4 + kWeekdayHeight + kRowSpacing;
    const double row = std::clamp((height() - top) / 6, kMinimumRow, kCellHeight + kRowSpacing);
    return {(index % 7) * column, top + (index / 7) * row, column, row - kRowSpacing};
}

QRectF CalendarMonthGrid::nextButtonRect() const { return {width() - kButton, 1, kButton, kButton}; }
QRectF CalendarMonthGrid::todayButtonRect() const { return nextButtonRect().translated(-kButton - 2, 0); }
QRectF CalendarMonthGrid::previousButtonRect() const { return todayButtonRect().translated(-kButton - 2, 0); }

void CalendarMonthGrid::shift(int months) {
    if (const auto moved = calendar_.addingMonths(service_.displayedMonth.value(), months))
        service_.displayedMonth.set(*moved);
}

void CalendarMonthGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    using namespace DesignTokens;

    QFont titleFont = Typography::caption();
    titleFont.setWeight(QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(Palette::secondaryText);
    painter.drawText(
        QRectF(0, 0, previousButtonRect().left() - 4, kHeaderHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(monthTitle(), Qt::ElideRight, int(previousButtonRect().left() - 4)));
    SymbolTable::paint(painter, previousButtonRect().adjusted(3, 3, -3, -3), "chevron.left", 10,
                       Palette::secondaryText);
    SymbolTable::paint(painter, todayButtonRect().adjusted(5.5, 5.5, -5.5, -5.5), "circle.fill", 5,
                       Palette::secondaryText);
    SymbolTable::paint(painter, nextButtonRect().adjusted(3, 3, -3, -3), "chevron.right", 10, Palette::secondaryText);

    const double column = width() / 7.0;
    painter.setFont(roundedSystemFont(8, QFont::DemiBold));
    painter.setPen(Palette::tertiaryText);
    const auto headers = weekdayHeaders();
    for (size_t i = 0; i < headers.size(); ++i)
        painter.drawText(QRectF(i * column, kHeaderHeight + 4, column, kWeekdayHeight), Qt::AlignCenter, headers[i]);

    const Date today = now();
    const Date selected = selectedDay_();
    const Date month = service_.displayedMonth.value();
    const auto grid = days();
    const QLocale locale;
    painter.setFont(roundedSystemFont(10));
    for (size_t i = 0; i < grid.size(); ++i) {
        const Date d = grid[i];
        const QRectF cell = cellRect(static_cast<int>(i));
        const bool isToday = calendar_.isSameDay(d, today);
        const bool isSelected = calendar_.isSameDay(d, selected);
        const bool inMonth = calendar_.isSameMonth(d, month);
        // The day's circle leaves room under it for the event dot.
        const double diameter = std::min(18.0, cell.height() - 4);
        const QRectF circle(cell.center().x() - diameter / 2, cell.top(), diameter, diameter);
        painter.setPen(Qt::NoPen);
        if (isToday || isSelected) {
            painter.setBrush(isToday ? Palette::accent : Palette::controlSelected);
            painter.drawEllipse(circle);
        }
        painter.setPen(isToday ? QColor(Qt::black) : inMonth ? Palette::primaryText : Palette::tertiaryText);
        painter.drawText(circle, Qt::AlignCenter, locale.toString(calendar_.day(d).day));
        if (!service_.eventsOn(d).empty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::secondaryText);
            painter.drawEllipse(QRectF(cell.center().x() - 1.5, circle.bottom() + 1, 3, 3));
        }
    }
}

void CalendarMonthGrid::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (previousButtonRect().contains(at)) return shift(-1);
    if (nextButtonRect().contains(at)) return shift(1);
    if (todayButtonRect().contains(at)) {
        service_.displayedMonth.set(now());
        select_(now());
        return;
    }
    const auto grid = days();
    for (size_t i = 0; i < grid.size(); ++i)
        if (cellRect(static_cast<int>(i)).contains(at)) {
            select_(grid[i]);
            return;
        }
}

// The release of the grid's own press: nothing further, and no click on the island.
void CalendarMonthGrid::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// --- Section ---

CalendarSectionView::CalendarSectionView(CalendarViews::Services services, bool full, std::optional<Calendar> calendar,
                                         QWidget* parent)
    : QWidget(parent),
      services_(services),
      full_(full),
      calendar_(calendar.value_or(UserCalendar::current())),
      selectedDay_(now()) {
    setObjectName(QStringLiteral("calendarSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<CalendarSectionView> self(this);
    const auto later = [self](const auto&) {
        if (self) self->rebuild();
    };
    CalendarService& service = services_.calendar;
    MainQueue& queue = MainQueue::shared();
    subscriptions_.push_back(service.access.publisher().dropFirst().receiveOn(queue).sink(later));
    subscriptions_.push_back(service.events.publisher().dropFirst().receiveOn(queue).sink(later));
    subscriptions_.push_back(service.displayedMonth.publisher().dropFirst().receiveOn(queue).sink(later));
    rebuild();
}

CalendarSectionView::~CalendarSectionView() = default;

void CalendarSectionView::setSelectedDay(Date day) {
    selectedDay_ = day;
    rebuild();
}

void CalendarSectionView::rebuild() {
    const RebuiltContent::Fresh fresh(this, content_);
    CalendarService& service = services_.calendar;
    const Date current = now();

    if (service.access.value() != CalendarService::Access::granted) {
        auto* column = new QVBoxLayout(content_);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(
            new CalendarAccessPrompt(service, service.access.value() == CalendarService::Access::denied, content_), 1,
            Qt::AlignVCenter);
        return;
    }

    if (!full_) {
        auto* column = new QVBoxLayout(content_);
        column->setContentsMargins(0, 0, 0, 0);
        const auto upcoming = CalendarSupport::upcoming(service.events.value(), current);
        if (!upcoming.empty())
            column->addWidget(new CalendarEventRow(services_, upcoming.front(), true, current, calendar_, content_), 1,
                              Qt::AlignVCenter);
        else
            column->addWidget(new EmptyStateView("calendar", localized("Nothing coming up"),
                                                 localized("No more events in the next few days"), content_));
        return;
    }

    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* day = new QWidget(content_);
    auto* dayColumn = new QVBoxLayout(day);
    dayColumn->setContentsMargins(0, 0, 0, 0);
    dayColumn->setSpacing(4);
    auto* heading =
        label(QString::fromStdString(CalendarSupport::format(selectedDay_, "EEEEdMMMM", calendar_, localeID())),
              DesignTokens::Typography::title(), DesignTokens::Palette::primaryText, day);
    heading->setObjectName(QStringLiteral("calendarHeading"));
    dayColumn->addWidget(heading);
    const auto events = service.eventsOn(selectedDay_);
    if (events.empty()) {
        auto* none =
            label(localized("No events"), DesignTokens::Typography::body(), DesignTokens::Palette::tertiaryText, day);
        none->setObjectName(QStringLiteral("calendarNoEvents"));
        dayColumn->addWidget(none);
    }
    dayColumn->addWidget(RebuiltContent::scrollingRows(day,
                                                       [&](QWidget* list, QVBoxLayout* rows) {
                                                           for (const AgendaEvent& event : events)
                                                               rows->addWidget(new CalendarEventRow(
                                                                   services_, event, false, current, calendar_, list));
                                                       }),
                         1);
    row->addWidget(day, 1, Qt::AlignTop);
    day->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    QPointer<CalendarSectionView> self(this);
    auto* grid = new CalendarMonthGrid(
        service, calendar_, [self] { return self ? self->selectedDay_ : now(); },
        [self](Date d) {
            if (self) self->setSelectedDay(d);
        },
        content_);
    row->addWidget(grid, 0, Qt::AlignTop);
}

CalendarAccessPrompt* CalendarSectionView::prompt() const {
    return content_ ? content_->findChild<CalendarAccessPrompt*>() : nullptr;
}

CalendarMonthGrid* CalendarSectionView::grid() const {
    return content_ ? content_->findChild<CalendarMonthGrid*>() : nullptr;
}

std::vector<CalendarEventRow*> CalendarSectionView::rows() const {
    std::vector<CalendarEventRow*> result;
    if (!content_) return result;
    for (CalendarEventRow* row : content_->findChildren<CalendarEventRow*>()) result.push_back(row);
    return result;
}

QString CalendarSectionView::heading() const {
    auto* l = content_ ? content_->findChild<QLabel*>(QStringLiteral("calendarHeading")) : nullptr;
    return l ? l->text() : QString();
}

bool CalendarSectionView::showsNoEvents() const {
    return content_ && content_->findChild<QLabel*>(QStringLiteral("calendarNoEvents"));
}

bool CalendarSectionView::showsEmptyState() const { return content_ && content_->findChild<EmptyStateView*>(); }
