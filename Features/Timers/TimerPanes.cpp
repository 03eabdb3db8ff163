#include "Features/Timers/TimerPanes.h"

#include "Features/Timers/CircleButton.h"
#include "Features/Timers/RulerSlider.h"
#include "IslandCore/Timers/RulerSupport.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "UI/RebuiltContent.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace TimerViewSupport;

namespace {

// The ruler's height, and in a short pane.
constexpr int kRulerHeight = 30;
constexpr int kCompactRulerHeight = 26;
constexpr int kCompactSpacing = 4;
// The pomodoro ring at its smallest.
constexpr int kSmallestRing = 60;

// The interface font's digits are all of one width, so lap times line up.
QFont monospacedCaption() { return DesignTokens::Typography::caption(); }

void clearLayout(QLayout* layout) {
    while (auto* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The primary button of a pane: Pause while running, else Start.
void showRunning(CircleButton* button, bool running) {
    button->setSymbol(running ? "pause.fill" : "play.fill", localized(running ? "Pause" : "Start"));
}

}  // namespace

// MARK: Countdown

CountdownPane::CountdownPane(TimerService& service, QWidget* parent)
    : QWidget(parent), observer_(service, [this] { rebuild(); }) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    top_ = new QHBoxLayout;
    top_->setSpacing(12);
    time_ = makeLabel(DesignTokens::Typography::display(), DesignTokens::Palette::primaryText);
    time_->setAlignment(Qt::AlignCenter);
    top_->addWidget(time_, 1);
    column_->addLayout(top_);

    ruler_ = new RulerSlider([this] { return observer_.state().countdown.duration; },
                             [this](double seconds) { observer_.service().setDuration(seconds); });
    ruler_->setFixedHeight(kRulerHeight);
    column_->addWidget(ruler_);
    bar_ = new QWidget;  // the progress bar is painted by the pane over this space
    bar_->setFixedHeight(30);
    column_->addWidget(bar_);

    row_ = new QHBoxLayout;
    row_->setSpacing(12);
    for (int minutes : quickMinutes) {
        auto* button = new ToolbarTextButton(QString(), [this, minutes] {
            if (observer_.state().countdown.isIdle())
                observer_.service().setDuration(minutes * 60.0);
            else
                observer_.service().extendCountdown(minutes * 60.0);
        });
        quick_.push_back(button);
        row_->addWidget(button);
    }
    row_->addStretch(1);
    reset_ = new CircleButton("arrow.counterclockwise", localized("Reset"), false,
                              [this] { observer_.service().resetCountdown(); });
    row_->addWidget(reset_);
    primary_ = new CircleButton("play.fill", localized("Start"), true, [this] {
        if (observer_.state().countdown.isRunning())
            observer_.service().pauseCountdown();
        else
            observer_.service().startCountdown();
    });
    row_->addWidget(primary_);
    column_->addLayout(row_);

    connect(&timeline_, &QTimer::timeout, this, [this] { tick(); });
    timeline_.start(1000);
    rebuild();
}

void CountdownPane::rebuild() {
    const Countdown& countdown = observer_.state().countdown;
    const bool idle = countdown.isIdle();
    ruler_->setVisible(idle);
    bar_->setVisible(!idle);
    fitPresets();
    ruler_->refresh();
    for (size_t i = 0; i < quick_.size(); ++i) {
        const QString title = QString::number(quickMinutes[i]) + QStringLiteral("m");
        quick_[i]->setText(idle ? title : QStringLiteral("+") + title);
        quick_[i]->setAccessibleName(quick_[i]->text());
        quick_[i]->updateGeometry();
    }
    reset_->setVisible(!idle);
    showRunning(primary_, countdown.isRunning());
    tick();
}

void CountdownPane::resizeEvent(QResizeEvent*) {
    // The three rows as the regular layout stacks them.
    const int quickHeight = quick_.front()->sizeHint().height();
    const int rows = QFontMetrics(DesignTokens::Typography::display()).height() + kRulerHeight +
                     std::max({quickHeight, reset_->sizeHint().height(), primary_->sizeHint().height()});
    setCompact(height() < rows + 2 * column_->spacing());
    fitPresets();
}

int CountdownPane::compactHeight(bool presets) const {
    const int top = std::max({QFontMetrics(DesignTokens::Typography::displaySmall()).height(),
                              reset_->sizeHint().height(), primary_->sizeHint().height()});
    const int middle = observer_.state().countdown.isIdle() ? kCompactRulerHeight : bar_->minimumHeight();
    return top + kCompactSpacing + middle + (presets ? kCompactSpacing + quick_.front()->sizeHint().height() : 0);
}

QSize CountdownPane::minimumSizeHint() const { return {QWidget::minimumSizeHint().width(), compactHeight(true)}; }

void CountdownPane::fitPresets() {
    const bool shown = !compact_ || height() >= compactHeight(true);
    for (auto* button : quick_) button->setVisible(shown);
}

void CountdownPane::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    QHBoxLayout* from = compact ? row_ : top_;
    QHBoxLayout* to = compact ? top_ : row_;
    for (QWidget* button : {static_cast<QWidget*>(reset_), static_cast<QWidget*>(primary_)}) {
        from->removeWidget(button);
        to->addWidget(button);
    }
    time_->setAlignment(compact ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    time_->setFont(compact ? DesignTokens::Typography::displaySmall() : DesignTokens::Typography::display());
    // The bar itself is 4 points high; a short pane keeps only a little room around it.
    bar_->setFixedHeight(compact ? 12 : 30);
    ruler_->setFixedHeight(compact ? kCompactRulerHeight : kRulerHeight);
    column_->setSpacing(compact ? kCompactSpacing : 8);
}

void CountdownPane::tick() {
    time_->setText(timeText());
    update();
}

QString CountdownPane::timeText() const {
    return text(RulerSupport::clock(observer_.state().countdown.remaining(now(observer_.service()))));
}

std::vector<QString> CountdownPane::quickTitles() const {
    std::vector<QString> titles;
    for (auto* button : quick_) titles.push_back(button->text());
    return titles;
}

bool CountdownPane::showsRuler() const { return observer_.state().countdown.isIdle(); }
bool CountdownPane::showsReset() const { return !observer_.state().countdown.isIdle(); }

std::optional<double> CountdownPane::barProgress() const {
    const Countdown& countdown = observer_.state().countdown;
    if (countdown.isIdle()) return std::nullopt;
    return countdown.progress(now(observer_.service()));
}

void CountdownPane::paintEvent(QPaintEvent*) {
    const auto progress = barProgress();
    if (!progress) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect space = bar_->geometry();
    const QRectF track(space.left(), space.center().y() - 2, space.width(), 4);
    painter.setBrush(DesignTokens::Palette::control);
    painter.drawRoundedRect(track, 2, 2);
    painter.setBrush(DesignTokens::Palette::accent);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * *progress, track.height()), 2, 2);
}

// MARK: Stopwatch

StopwatchPane::StopwatchPane(TimerService& service, QWidget* parent)
    : QWidget(parent), observer_(service, [this] { rebuild(); }) {
    // The controls never move under the pointer: the laps' column keeps its
    // room while there are none, and the time and buttons keep to the top.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    time_ = makeLabel(DesignTokens::Typography::display(), DesignTokens::Palette::primaryText);
    time_->setAlignment(Qt::AlignCenter);
    column->addWidget(time_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(new CircleButton("arrow.counterclockwise", localized("Reset"), false,
                                        [this] { observer_.service().resetStopwatch(); }));
    lap_ = new CircleButton("flag.fill", localized("Lap"), false, [this] { observer_.service().lap(); });
    buttons->addWidget(lap_);
    primary_ =
        new CircleButton("play.fill", localized("Start"), true, [this] { observer_.service().toggleStopwatch(); });
    buttons->addWidget(primary_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    row->addLayout(column, 1);

    // The laps scroll, without a bar, like the island's other lists.
    lapsArea_ = RebuiltContent::scrollingRows(this, [this](QWidget*, QVBoxLayout* rows) {
        lapsLayout_ = rows;
        lapsLayout_->setSpacing(2);
    });
    lapsArea_->setFixedWidth(150);
    QSizePolicy kept = lapsArea_->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    lapsArea_->setSizePolicy(kept);
    row->addWidget(lapsArea_);

    connect(&timeline_, &QTimer::timeout, this, [this] { tick(); });
    rebuild();
}

QString StopwatchPane::precise(double seconds) {
    const double whole = std::floor(std::max(seconds, 0.0));
    const int tenths = int(std::fmod(std::floor(std::max(seconds, 0.0) * 10), 10.0));
    return text(RulerSupport::clock(whole)) + QStringLiteral(".") + QString::number(tenths);
}

void StopwatchPane::rebuild() {
    const Stopwatch& stopwatch = observer_.state().stopwatch;
    lap_->setEnabled(stopwatch.isRunning());
    showRunning(primary_, stopwatch.isRunning());
    clearLayout(lapsLayout_);
    const int count = int(stopwatch.laps.size());
    for (int i = 0; i < count; ++i) {
        auto* line = makeLabel(monospacedCaption(), DesignTokens::Palette::secondaryText);
        line->setText(localized("Lap") + QStringLiteral(" ") + QString::number(count - i) + QStringLiteral("   ") +
                      precise(stopwatch.laps[size_t(i)]));
        lapsLayout_->addWidget(line);
    }
    lapsLayout_->addStretch(1);
    lapsArea_->setVisible(count > 0);
    if (stopwatch.isRunning())
        timeline_.start(100);
    else
        timeline_.stop();
    tick();
}

void StopwatchPane::tick() { time_->setText(timeText()); }

QString StopwatchPane::timeText() const {
    return precise(observer_.state().stopwatch.elapsed(now(observer_.service())));
}

std::vector<QString> StopwatchPane::lapLines() const {
    std::vector<QString> lines;
    for (int i = 0; i < lapsLayout_->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(lapsLayout_->itemAt(i)->widget())) lines.push_back(label->text());
    return lines;
}

bool StopwatchPane::lapsVisible() const { return !lapsArea_->isHidden(); }

// MARK: Pomodoro

PomodoroPane::PomodoroPane(TimerService& service, QWidget* parent)
    : QWidget(parent), observer_(service, [this] { rebuild(); }) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    row->addStretch(1);
    ringSpace_ = new QWidget;
    ringSpace_->setFixedSize(110, 110);
    row->addWidget(ringSpace_);

    auto* column = new QVBoxLayout;
    column_ = column;
    column->setSpacing(8);
    column->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    dotsSpace_ = new QWidget;
    dotsSpace_->setFixedHeight(8);
    column->addWidget(dotsSpace_);
    count_ = makeLabel(DesignTokens::Typography::caption(), DesignTokens::Palette::secondaryText);
    column->addWidget(count_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(new CircleButton("arrow.counterclockwise", localized("Reset"), false,
                                        [this] { observer_.service().resetPomodoro(); }));
    buttons->addWidget(new CircleButton("forward.end.fill", localized("Skip"), false,
                                        [this] { observer_.service().skipPomodoroPhase(); }));
    primary_ =
        new CircleButton("play.fill", localized("Start"), true, [this] { observer_.service().togglePomodoro(); });
    buttons->addWidget(primary_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column);
    row->addStretch(1);

    connect(&timeline_, &QTimer::timeout, this, [this] { update(); });
    timeline_.start(1000);
    rebuild();
}

QString PomodoroPane::phaseTitle(PomodoroPhase phase) {
    switch (phase) {
    case PomodoroPhase::work: return localized("Focus");
    case PomodoroPhase::shortBreak: return localized("Short break");
    case PomodoroPhase::longBreak: return localized("Long break");
    }
    return {};
}

QColor PomodoroPane::phaseColor(PomodoroPhase phase) {
    return phase == PomodoroPhase::work ? DesignTokens::Palette::accent : DesignTokens::Palette::green;
}

void PomodoroPane::rebuild() {
    const int dotCount = int(dots().size());
    dotsSpace_->setFixedWidth(std::max(0, dotCount * 12 - 4));
    count_->setText(countText());
    showRunning(primary_, observer_.state().pomodoro.isRunning());
    update();
}

QString PomodoroPane::timeText() const {
    return text(RulerSupport::clock(observer_.state().pomodoro.remaining(now(observer_.service()))));
}

QString PomodoroPane::countText() const {
    return LabelSupport::localizedCount("%d focus session done", "%d focus sessions done",
                                        observer_.state().pomodoroCompletedWork);
}

std::vector<bool> PomodoroPane::dots() const {
    const std::int64_t perSet = observer_.service().pomodoroPlan().sessionsPerSet;
    std::vector<bool> dots;
    if (perSet <= 0) return dots;
    const std::int64_t done = observer_.state().pomodoroCompletedWork % perSet;
    for (std::int64_t i = 0; i < std::min<std::int64_t>(perSet, 64); ++i) dots.push_back(i < done);
    return dots;
}

double PomodoroPane::ringProgress() const { return observer_.state().pomodoro.progress(now(observer_.service())); }

void PomodoroPane::resizeEvent(QResizeEvent*) {
    const int side = std::clamp(height(), kSmallestRing, 110);
    if (ringSpace_->width() != side) ringSpace_->setFixedSize(side, side);
}

QSize PomodoroPane::minimumSizeHint() const {
    return {QWidget::minimumSizeHint().width(), std::max(kSmallestRing, column_->sizeHint().height())};
}

QRectF PomodoroPane::ringRect() const { return QRectF(ringSpace_->geometry()); }

void PomodoroPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = ringRect().adjusted(3, 3, -3, -3);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(DesignTokens::Palette::control, 6, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    const double progress = ringProgress();
    if (progress > 0) {
        painter.setPen(QPen(phaseColor(observer_.state().pomodoroPhase), 6, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, 90 * 16, -int(std::lround(progress * 360 * 16)));
    }
    const QRectF inner = ringRect();
    // The time shrinks to stay inside a small ring.
    QFont timeFont = DesignTokens::Typography::displaySmall();
    const double room = ring.width() - 12;
    const double wide = QFontMetricsF(timeFont).horizontalAdvance(timeText());
    if (wide > room && wide > 0 && timeFont.pixelSize() > 0)
        timeFont.setPixelSize(std::max(1, int(timeFont.pixelSize() * room / wide)));
    const QFont titleFont = DesignTokens::Typography::caption();
    const double timeHeight = QFontMetricsF(timeFont).height();
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double top = inner.center().y() - (timeHeight + titleHeight) / 2;
    painter.setPen(DesignTokens::Palette::primaryText);
    painter.setFont(timeFont);
    painter.drawText(QRectF(inner.left(), top, inner.width(), timeHeight), Qt::AlignCenter, timeText());
    painter.setPen(DesignTokens::Palette::secondaryText);
    painter.setFont(titleFont);
    painter.drawText(QRectF(inner.left(), top + timeHeight, inner.width(), titleHeight), Qt::AlignCenter,
                     phaseTitle(observer_.state().pomodoroPhase));

    const auto filled = dots();
    const QRect dotsArea = dotsSpace_->geometry();
    painter.setPen(Qt::NoPen);
    for (size_t i = 0; i < filled.size(); ++i) {
        painter.setBrush(filled[i] ? DesignTokens::Palette::accent : DesignTokens::Palette::control);
        painter.drawEllipse(QRectF(dotsArea.left() + double(i) * 12, dotsArea.top(), 8, 8));
    }
}
