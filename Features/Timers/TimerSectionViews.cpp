#include "Features/Timers/TimerSectionViews.h"

#include "Features/Timers/CircleButton.h"
#include "Features/Timers/TimerAlertWing.h"
#include "Features/Timers/TimerPanes.h"
#include "Island/WidgetView.h"
#include "Island/WingViews.h"
#include "Services/Island/FeatureRegistry.h"
#include "UI/Components/SegmentedControl.h"
#include "UI/Components/SymbolTable.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace TimerViewSupport;

namespace {
constexpr double kSymbolPoints = 20;
}

// MARK: Peek

TimerPeekView::TimerPeekView(TimerService& service, QWidget* parent)
    : QWidget(parent), observer_(service, [this] { rebuild(); }) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    auto* symbolSpace = new QWidget;
    symbolSpace->setFixedSize(int(SymbolTable::boxSize(kSymbolPoints)), int(SymbolTable::boxSize(kSymbolPoints)));
    symbolSpace->setObjectName(QStringLiteral("symbol"));
    row->addWidget(symbolSpace);
    textSpace_ = new QWidget;
    textSpace_->setMinimumHeight(int(QFontMetricsF(DesignTokens::Typography::displaySmall()).height()));
    row->addWidget(textSpace_, 1);
    button_ = new CircleButton("play.fill", localized("Start"), true, [this] { toggle(); });
    row->addWidget(button_);
    connect(&timeline_, &QTimer::timeout, this, [this] { update(); });
    timeline_.start(1000);
    rebuild();
}

bool TimerPeekView::isRunning() const {
    const auto& s = observer_.state();
    switch (s.mode) {
    case TimerMode::timer: return s.countdown.isRunning();
    case TimerMode::stopwatch: return s.stopwatch.isRunning();
    case TimerMode::pomodoro: return s.pomodoro.isRunning();
    }
    return false;
}

void TimerPeekView::toggle() {
    auto& service = observer_.service();
    switch (observer_.state().mode) {
    case TimerMode::timer:
        if (observer_.state().countdown.isRunning())
            service.pauseCountdown();
        else
            service.startCountdown();
        break;
    case TimerMode::stopwatch: service.toggleStopwatch(); break;
    case TimerMode::pomodoro: service.togglePomodoro(); break;
    }
}

void TimerPeekView::rebuild() {
    const bool running = isRunning();
    button_->setSymbol(running ? "pause.fill" : "play.fill", localized(running ? "Pause" : "Start"));
    update();
}

QString TimerPeekView::shownText() const {
    if (observer_.message()) return text(*observer_.message());
    return text(observer_.service().wingDisplay(now(observer_.service())).text);
}

std::string TimerPeekView::shownSymbol() const {
    return observer_.service().wingDisplay(now(observer_.service())).symbol;
}

void TimerPeekView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (auto* symbol = findChild<QWidget*>(QStringLiteral("symbol")))
        SymbolTable::paint(painter, QRectF(symbol->geometry()), shownSymbol(), kSymbolPoints,
                           DesignTokens::Palette::accent);
    // One line, shrunk down to half its size before it is cut.
    const QRectF area(textSpace_->geometry());
    QFont font = DesignTokens::Typography::displaySmall();
    const QString line = shownText();
    const double fullSize = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    double width = QFontMetricsF(font).horizontalAdvance(line);
    if (width > area.width() && width > 0) {
        const double factor = std::max(0.5, area.width() / width);
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(fullSize * factor)));
        else
            font.setPointSizeF(fullSize * factor);
    }
    painter.setFont(font);
    painter.setPen(DesignTokens::Palette::primaryText);
    const QString shown = QFontMetricsF(font).elidedText(line, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

// MARK: Full view

TimerFullView::TimerFullView(TimerService& service, QWidget* parent)
    : QWidget(parent), observer_(service, [this] { rebuild(); }) {
    column_ = new QVBoxLayout(this);
    // The island's body has margins of its own above and below.
    column_->setContentsMargins(12, 0, 12, 0);
    column_->setSpacing(8);
    modeSwitch_ =
        new SegmentedControl({localized("Timer"), localized("Stopwatch"), localized("Pomodoro")}, [this](int index) {
            auto mode = kTimerModeNames.allCases()[size_t(index)];
            observer_.service().setMode(mode);
        });
    modeSwitch_->setFixedWidth(300);
    column_->addWidget(modeSwitch_, 0, Qt::AlignHCenter);

    banner_ = new QWidget;
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(0, 0, 0, 0);
    bannerRow->addStretch(1);
    auto* bell = new QLabel;
    bell->setPixmap(
        QPixmap::fromImage(SymbolTable::image("bell.fill", 13, DesignTokens::Palette::accent, devicePixelRatioF())));
    bannerRow->addWidget(bell);
    bannerLabel_ = makeLabel(DesignTokens::Typography::title(), DesignTokens::Palette::accent);
    bannerRow->addWidget(bannerLabel_);
    bannerRow->addWidget(new ToolbarTextButton(localized("OK"), [this] { dismissBanner(); }));
    bannerRow->addStretch(1);
    column_->addWidget(banner_);
    rebuild();
}

void TimerFullView::dismissBanner() { observer_.service().dismissFinishedMessage(); }

QString TimerFullView::bannerText() const { return bannerLabel_->text(); }

void TimerFullView::rebuild() {
    const auto& state = observer_.state();
    const auto modes = kTimerModeNames.allCases();
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i] == state.mode) modeSwitch_->setSelectedIndex(int(i));
    banner_->setVisible(observer_.message().has_value());
    bannerLabel_->setText(observer_.message() ? text(*observer_.message()) : QString());
    if (!pane_ || paneMode_ != state.mode) {
        delete pane_;
        switch (state.mode) {
        case TimerMode::timer: pane_ = new CountdownPane(observer_.service()); break;
        case TimerMode::stopwatch: pane_ = new StopwatchPane(observer_.service()); break;
        case TimerMode::pomodoro: pane_ = new PomodoroPane(observer_.service()); break;
        }
        paneMode_ = state.mode;
        column_->addWidget(pane_, 1);
    }
    makeRoom();
}

void TimerFullView::resizeEvent(QResizeEvent*) { makeRoom(); }

void TimerFullView::makeRoom() {
    const int switchRoom = modeSwitch_->sizeHint().height() + column_->spacing();
    const int bannerRoom = observer_.message() ? banner_->sizeHint().height() + column_->spacing() : 0;
    const int paneRoom = pane_ ? pane_->minimumSizeHint().height() : 0;
    modeSwitch_->setVisible(height() >= switchRoom + bannerRoom + paneRoom);
}

// MARK: Registration

void TimerSectionViews::registerViews(FeatureRegistry& registry, TimerService& service) {
    registry.setViewFactory("timer", [&service](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
        if (kind == FeatureViewKind::expanded) return std::make_unique<WidgetView>(new TimerPeekView(service));
        return std::make_unique<WidgetView>(new TimerFullView(service));
    });
    WingView::registerCustom("timer.alert", [](const std::string&) -> QWidget* { return new TimerAlertWing; });
}
