#pragma once

// The system section's views: a row of round gauges (processor, memory, root
// disk, and the battery when there is one); the full view adds a sparkline of
// the processor load and a line of network rates, temperature and graphics
// load (or a note when no temperature can be read). Each view on screen keeps
// the sampler attached.

#include "Platform/Cancellable.h"

#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class BatteryService;
class ElidedLabel;
class FeatureRegistry;
class QHBoxLayout;
class QLabel;
class SystemStatsService;

// One gauge: a 32-point ring with the symbol in the middle, the title and the detail beside it.
class GaugeView : public QWidget {
    Q_OBJECT

public:
    GaugeView(const QString& title, std::string symbol, QWidget* parent = nullptr);

    // The ring's share 0…1 (none: empty, tertiary colour) and the detail text.
    // A change of value animates the ring for 0.4 s.
    void set(std::optional<double> value, const QString& detail, std::string symbol);
    std::optional<double> value() const { return value_; }
    QString title() const { return title_; }
    QString detail() const;
    const std::string& symbol() const { return symbol_; }
    // Ends a running ring animation at its target.
    void finishAnimation();

    // Tertiary without a value, red above 0.85, orange above 0.65, else the accent.
    static QColor arcColor(std::optional<double> value);

    // Room for the ring and the whole title and detail; given less, the detail is elided.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the ring is drawn.
    QRect ringRect() const;

    QString title_;
    std::string symbol_;
    std::optional<double> value_;
    double shown_ = 0;
    bool hasShown_ = false;
    QVariantAnimation animation_;
    // The ring's grey track at the device pixel ratio and the fraction of a
    // device pixel below its whole-pixel top it was drawn for.
    QImage track_;
    double trackOffset_ = -1;
    QLabel* titleLabel_;
    ElidedLabel* detail_;
};

// The processor load of the last 40 samples, newest at the right edge of a
// rounded box, as a line with the area under it filled.
class CPUHistoryView : public QWidget {
    Q_OBJECT

public:
    explicit CPUHistoryView(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {0, 50}; }
    void setValues(std::vector<double> values);
    const std::vector<double>& values() const { return values_; }
    // The points of the line in the view's coordinates (empty below 2 values).
    static std::vector<QPointF> points(const std::vector<double>& values, QSizeF size);
    // Where the graph is drawn: the box less a margin on every side, so the
    // line (and the area under it) never meets the box's edge.
    QRectF plotRect() const;

    static constexpr double kCornerRadius = 6;
    static constexpr double kLineWidth = 1.5;
    static constexpr double kPlotInsetX = 6;
    static constexpr double kPlotInsetY = 5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> values_;
};

class SystemStatsView : public QWidget {
    Q_OBJECT

public:
    SystemStatsView(SystemStatsService& stats, BatteryService& battery, bool compact, QWidget* parent = nullptr);
    ~SystemStatsView() override;

    std::vector<GaugeView*> gauges() const;
    CPUHistoryView* history() const { return history_; }
    QLabel* extrasLabel() const { return extras_; }
    QLabel* noteLabel() const { return note_; }
    bool isAttached() const { return attached_; }

    // "…" without a value, else the whole percent, truncated ("37%" for 0.379).
    static QString percentText(std::optional<double> share);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // In a short view the note, then the line of extras, give way.
    void fitHeight();

    SystemStatsService& stats_;
    BatteryService& battery_;
    bool compact_;
    bool attached_ = false;
    bool refreshPending_ = false;
    GaugeView* cpu_;
    GaugeView* memory_;
    GaugeView* disk_;
    GaugeView* batteryGauge_;
    CPUHistoryView* history_ = nullptr;
    QLabel* extras_ = nullptr;
    QLabel* note_ = nullptr;
    bool extrasWanted_ = false;
    bool noteWanted_ = false;
    std::vector<Cancellable> subscriptions_;
};

namespace SystemSectionViews {
// Registers the section's view factory over the statistics and the battery;
// App/ calls it once at start-up.
void registerViews(FeatureRegistry& registry, SystemStatsService& stats, BatteryService& battery);
}  // namespace SystemSectionViews
