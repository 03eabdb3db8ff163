#include "Features/System/SystemStatsView.h"

#include "Features/Music/ElidedLabel.h"

#include "IslandCore/System/SystemStatsSupport.h"
#include "Island/WidgetView.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Shell/AppResources.h"
#include "Services/System/SystemStatsService.h"
#include "Services/Utilities/BatteryService.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRingSize = 32;
constexpr double kRingWidth = 4;
constexpr double kRingGap = 8;  // between the ring and the text beside it
const QColor kRed = DesignTokens::Palette::destructive;
const QColor kOrange = DesignTokens::Palette::warning;

QString localized(const char* englishKey) { return QString::fromStdString(AppResources::localized(englishKey)); }

QString bytesText(int64_t bytes) {
    return QString::fromStdString(SystemStatsSupport::formatBytes(bytes, LabelSupport::localeID()));
}

void setColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace

// ---- gauge

GaugeView::GaugeView(const QString& title, std::string symbol, QWidget* parent)
    : QWidget(parent), title_(title), symbol_(std::move(symbol)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // A layout puts no spacing beside a spacer: the gap is part of it.
    row->addSpacing(static_cast<int>(kRingSize + kRingGap));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    titleLabel_ = new QLabel(title, this);
    titleLabel_->setFont(DesignTokens::Typography::caption());
    setColor(titleLabel_, DesignTokens::Palette::secondaryText);
    detail_ = new ElidedLabel(DesignTokens::Typography::body(), DesignTokens::Palette::primaryText, this);
    column->addWidget(titleLabel_);
    column->addWidget(detail_);
    row->addLayout(column, 1);
    setMinimumHeight(static_cast<int>(kRingSize));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(title);

    animation_.setDuration(400);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    // A frame of the animation repaints the ring alone, not the text beside it.
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.toDouble();
        update(ringRect());
    });
}

QRect GaugeView::ringRect() const {
    return QRectF(0, (height() - kRingSize) / 2, kRingSize, kRingSize).toAlignedRect();
}

QString GaugeView::detail() const { return detail_->fullText(); }

QSize GaugeView::sizeHint() const {
    const int text =
        std::max(titleLabel_->sizeHint().width(), detail_->fontMetrics().horizontalAdvance(detail_->fullText()));
    return {static_cast<int>(kRingSize + kRingGap) + text, QWidget::sizeHint().height()};
}

void GaugeView::set(std::optional<double> value, const QString& detail, std::string symbol) {
    const bool newSymbol = symbol_ != symbol;
    symbol_ = std::move(symbol);
    if (detail != detail_->fullText()) {
        detail_->setFullText(detail);
        updateGeometry();
        setAccessibleDescription(detail);
    }
    const double target = value ? std::clamp(*value, 0.0, 1.0) : 0.0;
    const bool changed = value_ != value;
    if (!changed && !newSymbol && hasShown_) return;
    value_ = value;
    if (!hasShown_) {
        hasShown_ = true;
        shown_ = target;
    } else if (changed) {
        animation_.stop();
        animation_.setStartValue(shown_);
        animation_.setEndValue(target);
        animation_.start();
    }
    update(ringRect());
}

void GaugeView::finishAnimation() {
    if (animation_.state() == QAbstractAnimation::Running) {
        animation_.stop();
        shown_ = animation_.endValue().toDouble();
        update(ringRect());
    }
}

QColor GaugeView::arcColor(std::optional<double> value) {
    if (!value) return DesignTokens::Palette::tertiaryText;
    if (*value > 0.85) return kRed;
    if (*value > 0.65) return kOrange;
    return DesignTokens::Palette::accent;
}

void GaugeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double top = (height() - kRingSize) / 2;
    const QRectF ring =
        QRectF(0, top, kRingSize, kRingSize).adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2, -kRingWidth / 2);
    // The track comes from a picture of it drawn for this place: stroking it on
    // every frame of the ring's animation is most of a frame's cost (Qt's
    // raster engine spreads such fills over its thread pool).
    // The pixels painted into (the window's, or a picture's when rendered).
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const double ratio = target ? target->devicePixelRatioF() : devicePixelRatioF();
    const double deviceTop = top * ratio;
    const double row = std::floor(deviceTop);
    const double offset = deviceTop - row;
    if (track_.isNull() || track_.devicePixelRatio() != ratio || trackOffset_ != offset) {
        track_ = QImage(static_cast<int>(std::ceil(kRingSize * ratio)),
                        static_cast<int>(std::ceil(kRingSize * ratio + offset)), QImage::Format_ARGB32_Premultiplied);
        track_.setDevicePixelRatio(ratio);
        track_.fill(Qt::transparent);
        QPainter face(&track_);
        face.setRenderHint(QPainter::Antialiasing);
        face.setPen(QPen(DesignTokens::Palette::control, kRingWidth, Qt::SolidLine, Qt::FlatCap));
        face.drawEllipse(ring.translated(0, offset / ratio - top));
        trackOffset_ = offset;
    }
    painter.drawImage(QPointF(0, row / ratio), track_);
    if (shown_ > 0) {
        QPen arc(arcColor(value_), kRingWidth, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        // From twelve o'clock, clockwise.
        painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(shown_ * 360 * 16)));
    }
    const QRectF symbolBox(0, top, kRingSize, kRingSize);
    SymbolTable::paint(painter, symbolBox, symbol_, 10, DesignTokens::Palette::secondaryText);
}

// ---- sparkline

CPUHistoryView::CPUHistoryView(QWidget* parent) : QWidget(parent) {
    // Lower where the island is short, so the lines below keep their room.
    setMinimumHeight(24);
    setMaximumHeight(50);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(localized("CPU history"));
}

void CPUHistoryView::setValues(std::vector<double> values) {
    values_ = std::move(values);
    update();
}

std::vector<QPointF> CPUHistoryView::points(const std::vector<double>& values, QSizeF size) {
    std::vector<QPointF> out;
    if (values.size() < 2) return out;
    const double step = size.width() / 39;
    const double n = static_cast<double>(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        out.emplace_back(size.width() - step * (n - 1 - static_cast<double>(i)), size.height() * (1 - values[i]));
    return out;
}

QRectF CPUHistoryView::plotRect() const {
    return QRectF(rect()).adjusted(kPlotInsetX, kPlotInsetY, -kPlotInsetX, -kPlotInsetY);
}

void CPUHistoryView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::control);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // The graph keeps off the box's edges, so a full load is a full graph
    // inside the box, not a line on its border.
    const QRectF plot = plotRect();
    if (plot.isEmpty()) return;
    auto line = points(values_, plot.size());
    if (line.empty()) return;
    for (QPointF& point : line) point += plot.topLeft();
    QPainterPath path(line.front());
    for (size_t i = 1; i < line.size(); ++i) path.lineTo(line[i]);
    QPainterPath area = path;
    area.lineTo(line.back().x(), plot.bottom());
    area.lineTo(line.front().x(), plot.bottom());
    area.closeSubpath();
    QColor fill = DesignTokens::Palette::accent;
    fill.setAlphaF(0.25f);
    painter.fillPath(area, fill);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(DesignTokens::Palette::accent, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

// ---- the section view

SystemStatsView::SystemStatsView(SystemStatsService& stats, BatteryService& battery, bool compact, QWidget* parent)
    : QWidget(parent), stats_(stats), battery_(battery), compact_(compact) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    cpu_ = new GaugeView(localized("CPU"), "cpu", this);
    memory_ = new GaugeView(localized("Memory"), "memorychip", this);
    disk_ = new GaugeView(localized("Disk"), "internaldrive", this);
    batteryGauge_ = new GaugeView(localized("Battery"), "battery.75percent", this);
    // Each gauge takes its whole text and an equal share of what is left; short of room, details are elided.
    for (GaugeView* gauge : {cpu_, memory_, disk_, batteryGauge_}) row->addWidget(gauge, 0, Qt::AlignVCenter);
    column->addStretch(1);
    column->addLayout(row);
    if (!compact_) {
        history_ = new CPUHistoryView(this);
        column->addWidget(history_);
        extras_ = new QLabel(this);
        extras_->setFont(DesignTokens::Typography::caption());
        setColor(extras_, DesignTokens::Palette::secondaryText);
        column->addWidget(extras_);
        // The temperature comes from the processor's own hwmon chip (coretemp or k10temp); without one it is not shown.
        note_ = new QLabel(localized("Temperature isn't shown: no coretemp or k10temp sensor."), this);
        QFont small = note_->font();
        small.setPointSizeF(9);
        note_->setFont(small);
        setColor(note_, DesignTokens::Palette::tertiaryText);
        column->addWidget(note_);
    }
    column->addStretch(1);

    // A new sample changes several values at once: one refresh for all of them.
    const auto later = [this] {
        if (refreshPending_) return;
        refreshPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refreshPending_ = false;
                refresh();
            },
            Qt::QueuedConnection);
    };
    const auto watch = [&](const auto& published) {
        published.sink([later](const auto&) { later(); }).store(subscriptions_);
    };
    watch(stats_.cpu);
    watch(stats_.memoryUsed);
    watch(stats_.diskFree);
    watch(stats_.diskTotal);
    watch(stats_.history);
    watch(stats_.networkDown);
    watch(stats_.temperature);
    watch(stats_.gpuBusy);
    watch(battery_.reading);
    refresh();
}

SystemStatsView::~SystemStatsView() {
    if (attached_) stats_.detach();
}

std::vector<GaugeView*> SystemStatsView::gauges() const {
    std::vector<GaugeView*> shown{cpu_, memory_, disk_};
    if (!batteryGauge_->isHidden()) shown.push_back(batteryGauge_);
    return shown;
}

QString SystemStatsView::percentText(std::optional<double> share) {
    if (!share || !std::isfinite(*share)) return QStringLiteral("…");
    // Truncated, but not below what a share like 0.29 means (0.29 * 100 is 28.999…).
    return QString::number(static_cast<int64_t>(std::trunc(std::clamp(*share, 0.0, 1.0) * 100 + 1e-9))) +
           QStringLiteral("%");
}

void SystemStatsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (attached_) return;
    attached_ = true;
    stats_.attach();
}

void SystemStatsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!attached_) return;
    attached_ = false;
    stats_.detach();
}

void SystemStatsView::refresh() {
    cpu_->set(stats_.cpu.value(), percentText(stats_.cpu.value()), "cpu");

    const uint64_t total = stats_.memoryTotal.value();
    const uint64_t used = stats_.memoryUsed.value();
    memory_->set(
        total > 0 ? std::optional<double>(static_cast<double>(used) / static_cast<double>(total)) : std::nullopt,
        bytesText(static_cast<int64_t>(used)), "memorychip");

    const int64_t diskTotal = stats_.diskTotal.value();
    const int64_t diskFree = stats_.diskFree.value();
    disk_->set(diskTotal >= 1
                   ? std::optional<double>(1 - static_cast<double>(diskFree) / static_cast<double>(diskTotal))
                   : std::nullopt,
               localized("%@ free").replace(QStringLiteral("%@"), bytesText(diskFree)), "internaldrive");

    if (const auto& reading = battery_.reading.value()) {
        batteryGauge_->show();
        batteryGauge_->set(static_cast<double>(reading->percent) / 100,
                           QString::number(reading->percent) + QStringLiteral("%"),
                           reading->onAC ? "battery.100percent.bolt" : "battery.75percent");
    } else {
        batteryGauge_->hide();
    }

    if (compact_) return;
    history_->setValues(stats_.history.value());
    QStringList extras;
    const auto& down = stats_.networkDown.value();
    const auto& up = stats_.networkUp.value();
    if (down && up)
        extras << QStringLiteral("↓ %1/s  ↑ %2/s")
                      .arg(bytesText(static_cast<int64_t>(*down)), bytesText(static_cast<int64_t>(*up)));
    if (const auto& celsius = stats_.temperature.value())
        extras << QStringLiteral("%1 °C").arg(QLocale().toString(*celsius, 'f', 0));
    if (const auto& gpu = stats_.gpuBusy.value()) extras << localized("GPU") + QStringLiteral(" ") + percentText(*gpu);
    extras_->setText(extras.join(QStringLiteral("   ")));
    extrasWanted_ = !extras.isEmpty();
    noteWanted_ = !stats_.temperature.value().has_value();
    fitHeight();
}

void SystemStatsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

void SystemStatsView::fitHeight() {
    if (compact_) return;
    // The gauges and the graph (at its lowest) always; then the line of
    // extras and the note, each only where it fits below what comes before.
    const int spacing = layout()->spacing();
    int needed = cpu_->minimumSizeHint().height();
    for (GaugeView* gauge : gauges()) needed = std::max(needed, gauge->sizeHint().height());
    needed += spacing + history_->minimumHeight();
    const bool extras = extrasWanted_ && needed + spacing + extras_->sizeHint().height() <= height();
    if (extras) needed += spacing + extras_->sizeHint().height();
    extras_->setVisible(extras);
    note_->setVisible(noteWanted_ && needed + spacing + note_->sizeHint().height() <= height());
}

// ---- registration

void SystemSectionViews::registerViews(FeatureRegistry& registry, SystemStatsService& stats, BatteryService& battery) {
    registry.setViewFactory(
        "system", [&stats, &battery](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
            return std::make_unique<WidgetView>(new SystemStatsView(stats, battery, kind == FeatureViewKind::expanded));
        });
}
