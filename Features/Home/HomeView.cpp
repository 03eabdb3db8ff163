#include "Features/Home/HomeView.h"

#include "Features/Utilities/DownloadsSummary.h"
#include "Features/Utilities/KeepAwakeStrip.h"
#include "Features/Utilities/WeatherBadge.h"
#include "IslandCore/Calendar/CalendarSupport.h"
#include "IslandCore/Home/HomeSupport.h"
#include "Platform/MainQueue.h"
#include "Platform/Workspace.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/DownloadsService.h"
#include "Services/Utilities/KeepAwakeService.h"
#include "Services/Utilities/WeatherService.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The system's orange, for a low battery.
const QColor kOrange = DesignTokens::Palette::warning;

using LabelSupport::localized;
using LabelSupport::setTextColor;

QLabel* label(const QFont& font, const QColor& color, QWidget* parent) {
    return LabelSupport::makeLabel(font, color, parent);
}

// The event's calendar colour, a dot 6 points wide.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(6, 6); }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

}  // namespace

HomeView::HomeView(HomeServices services, bool large, QWidget* parent)
    : QWidget(parent), services_(services), large_(large) {
    setObjectName(QStringLiteral("homeView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // Top row: aligned on the texts' baselines (see alignBaselines).
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    clock_ = label(large ? DesignTokens::Typography::display() : DesignTokens::Typography::displaySmall(),
                   DesignTokens::Palette::primaryText, this);
    clock_->setObjectName(QStringLiteral("homeClock"));
    date_ = label(DesignTokens::Typography::title(), DesignTokens::Palette::secondaryText, this);
    date_->setObjectName(QStringLiteral("homeDate"));
    weather_ = new WeatherBadge(services_.weather, large, this);
    battery_ = new QWidget(this);
    battery_->setObjectName(QStringLiteral("homeBattery"));
    auto* batteryRow = new QHBoxLayout(battery_);
    batteryRow->setContentsMargins(0, 0, 0, 0);
    batteryRow->setSpacing(4);
    const QFont caption = DesignTokens::Typography::caption();
    batterySymbol_ =
        new SymbolView("battery.100percent", caption.pixelSize(), DesignTokens::Palette::secondaryText, battery_);
    batteryText_ = label(caption, DesignTokens::Palette::secondaryText, battery_);
    batteryRow->addWidget(batterySymbol_, 0, Qt::AlignVCenter);
    batteryRow->addWidget(batteryText_, 0, Qt::AlignVCenter);
    top->addWidget(clock_, 0, Qt::AlignBottom);
    top->addWidget(date_, 0, Qt::AlignBottom);
    top->addStretch(1);
    top->addWidget(weather_, 0, Qt::AlignBottom);
    top->addWidget(battery_, 0, Qt::AlignBottom);
    column->addLayout(top);

    // The next event.
    eventRow_ = new QWidget(this);
    eventRow_->setObjectName(QStringLiteral("homeEvent"));
    auto* eventLayout = new QHBoxLayout(eventRow_);
    eventLayout->setContentsMargins(0, 0, 0, 0);
    eventLayout->setSpacing(6);
    eventDot_ = new Dot(eventRow_);
    eventTitle_ = label(caption, DesignTokens::Palette::secondaryText, eventRow_);
    eventTitle_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    eventTime_ = label(caption, DesignTokens::Palette::tertiaryText, eventRow_);
    join_ = new ToolbarTextButton(
        localized("Join"), [this] { join(); }, eventRow_);
    eventLayout->addWidget(eventDot_, 0, Qt::AlignVCenter);
    eventLayout->addWidget(eventTitle_, 0, Qt::AlignVCenter);
    eventLayout->addWidget(eventTime_, 0, Qt::AlignVCenter);
    eventLayout->addWidget(join_, 0, Qt::AlignVCenter);
    eventLayout->addStretch(1);
    column->addWidget(eventRow_);

    if (large_) {
        column->addStretch(1);
        column->addWidget(new DownloadsSummary(services_.downloads, this));
        column->addWidget(new KeepAwakeStrip(services_.keepAwake, this));
    }

    // The services announce a value before they store it: read them once the
    // main queue delivers.
    QPointer<HomeView> self(this);
    const auto refreshSoon = [self](const auto&) {
        if (self) self->refresh();
    };
    MainQueue& queue = MainQueue::shared();
    subscriptions_.push_back(services_.calendar.access.publisher().receiveOn(queue).sink(refreshSoon));
    subscriptions_.push_back(services_.calendar.events.publisher().receiveOn(queue).sink(refreshSoon));
    subscriptions_.push_back(services_.battery.reading.publisher().receiveOn(queue).sink(refreshSoon));

    refresh();
    scheduleMinute();
}

HomeView::~HomeView() { nextMinute_.cancel(); }

void HomeView::scheduleMinute() {
    const double now = MainQueue::shared().now().secondsSince1970;
    const double untilNextMinute = 60 - std::fmod(std::fmod(now, 60) + 60, 60);
    QPointer<HomeView> self(this);
    nextMinute_ = MainQueue::shared().postAfter(untilNextMinute, [self] {
        if (!self) return;
        self->refresh();
        self->scheduleMinute();
    });
}

void HomeView::refresh() {
    const Date now = MainQueue::shared().now();
    clock_->setText(QString::fromStdString(HomeSupport::clockText(now)));
    date_->setText(QString::fromStdString(HomeSupport::dateText(now)));

    if (const auto& reading = services_.battery.reading.value()) {
        const auto battery = HomeSupport::batteryLabel(*reading);
        const QColor color = battery.warning ? kOrange : DesignTokens::Palette::secondaryText;
        batteryText_->setText(localized(battery.text));
        setTextColor(batteryText_, color);
        batterySymbol_->setName(battery.symbol);
        batterySymbol_->setColor(color);
        battery_->setVisible(true);
    } else {
        battery_->setVisible(false);
    }

    shownEvent_.reset();
    const CalendarService& calendar = services_.calendar;
    if (calendar.access.value() == CalendarService::Access::granted) {
        const auto upcoming = CalendarSupport::upcoming(calendar.events.value(), now);
        if (!upcoming.empty()) shownEvent_ = std::make_shared<const AgendaEvent>(upcoming.front());
    }
    if (shownEvent_) {
        const AgendaEvent& event = *shownEvent_;
        const auto& c = event.color;
        static_cast<Dot*>(eventDot_)->setColor(c.size() >= 3 ? QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]))
                                                             : DesignTokens::Palette::secondaryText);
        fullEventTitle_ = QString::fromStdString(event.title);
        eventTime_->setText(HomeSupport::isUnderWay(event, now)
                                ? localized("now")
                                : QString::fromStdString(CalendarSupport::relative(event.start, now)));
        join_->setVisible(HomeSupport::joinLink(event).has_value());
    }
    alignBaselines();
    resizeEvent(nullptr);
}

void HomeView::join() {
    if (!shownEvent_) return;
    // Looked up again from the event; only web links are handed on.
    if (const auto link = HomeSupport::joinLink(*shownEvent_)) services_.workspace.openURL(*link);
}

void HomeView::alignBaselines() {
    // Bottom-aligned labels share a baseline when their descents match: pad
    // each by the difference to the deepest.
    QLabel* labels[] = {clock_, date_, batteryText_};
    int deepest = 0;
    for (QLabel* l : labels) deepest = std::max(deepest, QFontMetrics(l->font()).descent());
    for (QLabel* l : labels) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        l->setContentsMargins(0, 0, 0, deepest - QFontMetrics(l->font()).descent());
    }
}

QSize HomeView::minimumSizeHint() const {
    const QSize all = QWidget::minimumSizeHint();
    if (eventRow_->isHidden()) return all;
    const int spacing = layout()->spacing();
    return {all.width(), all.height() - spacing - eventRow_->minimumSizeHint().height()};
}

void HomeView::resizeEvent(QResizeEvent* event) {
    if (event) QWidget::resizeEvent(event);
    // The next event only where it fits under the clock (the expanded island with its tab row is short).
    const int clockRow = layout()->itemAt(0)->sizeHint().height();
    const bool fits = height() >= clockRow + layout()->spacing() + eventRow_->sizeHint().height();
    eventRow_->setVisible(shownEvent_ && fits);
    if (!shownEvent_) return;
    // The title takes one line; what does not fit ends in an ellipsis.
    const int others =
        6 + eventTime_->sizeHint().width() + (join_->isVisible() ? join_->sizeHint().width() : 0) + 3 * 6;
    const int available = std::max(0, width() - others);
    eventTitle_->setText(QFontMetrics(eventTitle_->font()).elidedText(fullEventTitle_, Qt::ElideRight, available));
}
