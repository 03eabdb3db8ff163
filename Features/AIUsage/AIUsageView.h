#pragma once

// The AI section: what the local AI coding tools used and cost in the chosen
// period, how close each plan or rate limit is, and which tools and projects
// cost most. The compact layout (hover) shows the two totals and up to three
// limit rings; the full layout adds the period picker, every limit with its
// bar and detail line, the top tools and projects (both lists scroll where
// the island is short), and Refresh / Open Full Report. Before the first
// snapshot it shows the reading state, on an error without a snapshot the
// error. It keeps nothing itself: every change the service or the settings
// publish rebuilds it.

#include "IslandCore/AIUsage/UsageSnapshot.h"
class MainQueue;
#include "Platform/Cancellable.h"

#include <QWidget>

#include <optional>

class AIUsageService;
class SettingsStore;

// One limit as a ring with its percentage inside and its window below (where
// the row is tall enough).
class AIUsageGauge : public QWidget {
    Q_OBJECT

public:
    static constexpr double lineWidth = 3.5;

    AIUsageGauge(std::optional<double> usedPct, const QString& text, const QString& window, double size,
                 QWidget* parent = nullptr);
    double fill() const { return fill_; }
    QColor color() const { return color_; }
    QString text() const { return text_; }

    QSize sizeHint() const override;
    // The ring alone: the window's name below it gives way in a short row.
    QSize minimumSizeHint() const override;
    bool showsWindow() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fill_;
    QColor color_;
    QString text_;
    QString window_;
    double size_;
};

// A limit's linear bar: the used share (capped at 1) in the limit colour; no
// value draws an indeterminate stripe.
class AIUsageBar : public QWidget {
    Q_OBJECT

public:
    AIUsageBar(std::optional<double> usedPct, QWidget* parent = nullptr);
    std::optional<double> value() const { return value_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override { return {100, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> value_;
    QColor color_;
};

class AIUsageView : public QWidget {
    Q_OBJECT

public:
    static constexpr int peekGauges = 3;
    static constexpr int toolRows = 4;
    static constexpr int projectRows = 3;
    static constexpr int groupsWidth = 210;
    static constexpr int pickerWidth = 210;

    // `queue` is the main queue: changes are read on its next turn (published
    // values are stored after they are announced), and it gives the clock of
    // the relative dates.
    AIUsageView(AIUsageService& service, SettingsStore& settings, bool compact, MainQueue& queue,
                QWidget* parent = nullptr);

    // Builds the content again from the service and the settings.
    void rebuild();

private:
    QWidget* peek(const UsageSnapshot& snapshot);
    QWidget* full(const UsageSnapshot& snapshot);
    QWidget* limitRow(const UsageSnapshot::Limit& limit, QWidget* parent);
    QWidget* groupRow(const QString& label, const UsageSnapshot::Group& group, QWidget* parent);
    QString percentText(const UsageSnapshot::Limit& limit) const;
    QString detail(const UsageSnapshot::Limit& limit) const;

    AIUsageService& service_;
    SettingsStore& settings_;
    const bool compact_;
    MainQueue& queue_;
    QWidget* content_ = nullptr;
    Cancellables subscriptions_;
};
