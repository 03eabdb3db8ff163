#include "Features/Utilities/KeepAwakeStrip.h"

#include "IslandCore/Utilities/KeepAwakeSupport.h"
#include "Platform/MainQueue.h"
#include "Services/Utilities/KeepAwakeService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/SymbolView.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <variant>

namespace {

constexpr int kChipPaddingX = 8;
constexpr int kChipPaddingY = 3;

}  // namespace

KeepAwakeChip::KeepAwakeChip(const QString& title, std::function<void()> action, QWidget* parent)
    : QWidget(parent), title_(title), action_(std::move(action)) {
    setFont(DesignTokens::Typography::caption());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeepAwakeChip::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void KeepAwakeChip::click() {
    if (action_) action_();
}

QSize KeepAwakeChip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(title_) + 2 * kChipPaddingX, metrics.height() + 2 * kChipPaddingY};
}

void KeepAwakeChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? DesignTokens::Palette::accent : DesignTokens::Palette::control);
    const QRectF bounds = QRectF(rect());
    const double radius = bounds.height() / 2;
    painter.drawRoundedRect(bounds, radius, radius);
    painter.setPen(selected_ ? QColor(Qt::black) : DesignTokens::Palette::primaryText);
    painter.drawText(bounds, Qt::AlignCenter, title_);
}

// The press of a click on the chip: its release runs the action.
void KeepAwakeChip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
}

void KeepAwakeChip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

KeepAwakeStrip::KeepAwakeStrip(KeepAwakeService& service, QWidget* parent) : QWidget(parent), service_(service) {
    setObjectName(QStringLiteral("keepAwakeStrip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    const QFont caption = DesignTokens::Typography::caption();
    symbol_ = new SymbolView("cup.and.saucer", caption.pixelSize(), DesignTokens::Palette::secondaryText, this);
    title_ = LabelSupport::makeLabel(caption, DesignTokens::Palette::secondaryText, this);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addStretch(1);

    const auto choose = [](KeepAwakeMode mode) {
        return [mode = std::move(mode)] { SettingsStore::shared().keepAwakeMode.set(mode); };
    };
    const auto add = [&](const QString& title, std::function<void()> action) {
        auto* chip = new KeepAwakeChip(title, std::move(action), this);
        chips_.push_back(chip);
        row->addWidget(chip, 0, Qt::AlignVCenter);
        return chip;
    };
    add(LabelSupport::localized("Off"), choose(KeepAwakeMode::off()));
    for (const int64_t minutes : KeepAwakeSupport::kPresetMinutes) {
        add(LabelSupport::text(KeepAwakeSupport::presetTitle(minutes)), [minutes] {
            const Date end = MainQueue::shared().now().adding(static_cast<double>(minutes) * 60);
            SettingsStore::shared().keepAwakeMode.set(KeepAwakeMode::until(end));
        });
    }
    add(QStringLiteral("\u221E"), choose(KeepAwakeMode::indefinitely()));
    add(QStringLiteral("\u26A1\uFE0E"), choose(KeepAwakeMode::whileOnPower()))
        ->setToolTip(LabelSupport::localized("While connected to power"));

    // A timed mode's chip follows the time left.
    ticker_ = new QTimer(this);
    ticker_->setInterval(1000);
    connect(ticker_, &QTimer::timeout, this, &KeepAwakeStrip::refresh);

    // Both announce a value before they store it: read them once the main queue delivers.
    QPointer<KeepAwakeStrip> self(this);
    const auto refreshSoon = [self](const auto&) {
        if (self) self->refresh();
    };
    MainQueue& queue = MainQueue::shared();
    subscriptions_.push_back(SettingsStore::shared().keepAwakeMode.publisher().receiveOn(queue).sink(refreshSoon));
    subscriptions_.push_back(service_.isAwake().publisher().receiveOn(queue).sink(refreshSoon));
    subscriptions_.push_back(service_.failure().publisher().receiveOn(queue).sink(refreshSoon));
    refresh();
}

KeepAwakeStrip::~KeepAwakeStrip() = default;

void KeepAwakeStrip::refresh() {
    const KeepAwakeMode mode = SettingsStore::shared().keepAwakeMode.value();
    const Date now = MainQueue::shared().now();
    const std::optional<int64_t> preset = KeepAwakeSupport::currentPreset(mode, now);

    chips_[0]->setSelected(std::holds_alternative<KeepAwakeMode::Off>(mode.value));
    for (size_t i = 0; i < KeepAwakeSupport::kPresetMinutes.size(); ++i)
        chips_[i + 1]->setSelected(preset == KeepAwakeSupport::kPresetMinutes[i]);
    chips_[4]->setSelected(std::holds_alternative<KeepAwakeMode::Indefinitely>(mode.value));
    chips_[5]->setSelected(std::holds_alternative<KeepAwakeMode::WhileOnPower>(mode.value));

    // A mode whose hold failed is off again: the title says it did not work, and why.
    const bool awake = service_.isAwake().value();
    const std::optional<std::string>& failure = service_.failure().value();
    const QColor color = failure ? DesignTokens::Palette::warning
                         : awake ? DesignTokens::Palette::accent
                                 : DesignTokens::Palette::secondaryText;
    symbol_->setName(failure ? "exclamationmark.triangle.fill" : awake ? "cup.and.saucer.fill" : "cup.and.saucer");
    symbol_->setColor(color);
    LabelSupport::setTextColor(title_, color);
    title_->setText(LabelSupport::localized(failure ? "Keep awake failed" : "Keep awake"));
    const QString why =
        failure ? LabelSupport::localized("Keep awake is unavailable: %@", {LabelSupport::text(*failure)}) : QString();
    for (QWidget* part : {static_cast<QWidget*>(symbol_), static_cast<QWidget*>(title_)}) part->setToolTip(why);

    const bool timed = std::holds_alternative<KeepAwakeMode::Until>(mode.value);
    if (timed && !ticker_->isActive())
        ticker_->start();
    else if (!timed)
        ticker_->stop();
}
