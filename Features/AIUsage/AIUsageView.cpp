#include "Features/AIUsage/AIUsageView.h"

#include "Features/AIUsage/AIUsageViewSupport.h"
#include "Features/Music/ElidedLabel.h"
#include "IslandCore/AIUsage/AIUsageSupport.h"
#include "IslandCore/Foundation/CountText.h"
#include "Platform/MainQueue.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/SegmentedControl.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "UI/RebuiltContent.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using AIUsageViewSupport::text;

namespace {

QFont smallFont(double pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(static_cast<int>(pixels));
    font.setWeight(weight);
    return font;
}

QLabel* label(const QString& words, const QFont& font, const QColor& color, QWidget* parent) {
    auto* made = new QLabel(words, parent);
    made->setTextFormat(Qt::PlainText);
    made->setFont(font);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, color);
    made->setPalette(palette);
    return made;
}

QString fromUTF8(const std::string& words) { return QString::fromStdString(words); }

double fillOf(std::optional<double> usedPct) { return AIUsageSupport::fillFraction(usedPct); }

// A token count with its unit: "1.2M tokens", "1 token", "0 tokens".
QString tokensText(int64_t tokens) {
    return text(CountText::form("%d token", "%d tokens", tokens))
        .replace(QStringLiteral("%d"), fromUTF8(AIUsageSupport::compactTokens(tokens)));
}

// What an empty snapshot says instead of lists without rows: that nothing was
// used in its period (the service's period when the snapshot names none).
QString noUsageText(const UsageSnapshot& snapshot, UsagePeriod fallback) {
    switch (kUsagePeriodNames.fromString(snapshot.period).value_or(fallback)) {
    case UsagePeriod::today: return text("No usage yet today");
    case UsagePeriod::week: return text("No usage in the last 7 days");
    case UsagePeriod::month: return text("No usage in the last 30 days");
    }
    return {};
}

bool isEmpty(const UsageSnapshot& snapshot) { return snapshot.totals.tokens == 0 && snapshot.byTool.empty(); }

// The accuracy badge: small semibold text on a capsule of the control colour.
class Badge : public QLabel {
public:
    Badge(const QString& words, QWidget* parent) : QLabel(words, parent) {
        setFont(smallFont(8, QFont::DemiBold));
        setContentsMargins(4, 1, 4, 1);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, DesignTokens::Palette::secondaryText);
        setPalette(palette);
        setObjectName(QStringLiteral("accuracyBadge"));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::Palette::control);
        const QRectF box = QRectF(rect());
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.end();
        QLabel::paintEvent(event);
    }
};

// A limit's title: as wide as the whole title where the row has room, cut
// with "…" where it has less.
class LimitTitle : public ElidedLabel {
public:
    LimitTitle(const QString& title, QWidget* parent)
        : ElidedLabel(DesignTokens::Typography::body(), DesignTokens::Palette::primaryText, parent) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        setFullText(title);
    }
    QSize sizeHint() const override {
        return {static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(fullText()))) + 1,
                QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
};

// The percentage inside a ring: its font shrinks (not below 6 pixels) until
// the text fits between the ring's sides.
QFont ringFont(const QString& words, double inner) {
    QFont font = smallFont(9, QFont::DemiBold);
    const double wide = QFontMetricsF(font).horizontalAdvance(words);
    if (wide > inner && wide > 0) font.setPixelSize(std::max(6, static_cast<int>(9 * inner / wide)));
    return font;
}

}  // namespace

// MARK: - Gauge

AIUsageGauge::AIUsageGauge(std::optional<double> usedPct, const QString& text, const QString& window, double size,
                           QWidget* parent)
    : QWidget(parent),
      fill_(fillOf(usedPct)),
      color_(AIUsageViewSupport::limitColor(usedPct)),
      text_(text),
      window_(window),
      size_(size) {
    setObjectName(QStringLiteral("limitGauge"));
}

QSize AIUsageGauge::sizeHint() const {
    const QFontMetricsF metrics(smallFont(9));
    const double width = std::max(size_, metrics.horizontalAdvance(window_));
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(size_ + 2 + metrics.height()))};
}

QSize AIUsageGauge::minimumSizeHint() const { return {sizeHint().width(), static_cast<int>(std::ceil(size_))}; }

bool AIUsageGauge::showsWindow() const { return height() >= sizeHint().height(); }

void AIUsageGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Too short for the window's name below: the ring alone, in the middle.
    const bool window = showsWindow();
    const QRectF square((width() - size_) / 2, window ? 0 : (height() - size_) / 2, size_, size_);
    const QRectF ring = square.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setPen(QPen(DesignTokens::Palette::control, lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    if (fill_ > 0) {
        painter.setPen(QPen(color_, lineWidth, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise.
        painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(fill_ * 360 * 16)));
    }
    painter.setFont(ringFont(text_, size_ - 2 * lineWidth - 2));
    painter.setPen(DesignTokens::Palette::primaryText);
    painter.drawText(square, Qt::AlignCenter, text_);
    if (!window) return;
    painter.setFont(smallFont(9));
    painter.setPen(DesignTokens::Palette::tertiaryText);
    painter.drawText(QRectF(0, size_ + 2, width(), height() - size_ - 2), Qt::AlignHCenter | Qt::AlignTop, window_);
}

// MARK: - Bar

AIUsageBar::AIUsageBar(std::optional<double> usedPct, QWidget* parent)
    : QWidget(parent), color_(AIUsageViewSupport::limitColor(usedPct)) {
    if (usedPct) value_ = fillOf(usedPct);
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AIUsageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect());
    const double radius = track.height() / 2;
    painter.setBrush(DesignTokens::Palette::control);
    painter.drawRoundedRect(track, radius, radius);
    painter.setBrush(color_);
    if (value_) {
        if (*value_ > 0) painter.drawRoundedRect(QRectF(0, 0, track.width() * *value_, track.height()), radius, radius);
    } else {
        // Indeterminate: a short stripe in the middle.
        painter.setOpacity(0.5);
        painter.drawRoundedRect(QRectF(track.width() * 0.4, 0, track.width() * 0.2, track.height()), radius, radius);
    }
}

// MARK: - Section

AIUsageView::AIUsageView(AIUsageService& service, SettingsStore& settings, bool compact, MainQueue& queue,
                         QWidget* parent)
    : QWidget(parent), service_(service), settings_(settings), compact_(compact), queue_(queue) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto redraw = [this](const auto&) { rebuild(); };
    subscriptions_.push_back(service_.snapshot().publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(service_.error().publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(service_.period().publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(settings_.aiShowRemaining.publisher().dropFirst().receiveOn(queue_).sink(redraw));
    rebuild();
}

void AIUsageView::rebuild() {
    delete content_;
    const auto& snapshot = service_.snapshot().value();
    if (snapshot) {
        content_ = compact_ ? peek(*snapshot) : full(*snapshot);
    } else if (const auto& error = service_.error().value()) {
        content_ = new EmptyStateView("exclamationmark.triangle", text("AI usage unavailable"), fromUTF8(*error));
    } else {
        content_ = new EmptyStateView("sparkles", text("Reading your AI tool logs\u2026"),
                                      text("Claude Code, Codex, Antigravity and OpenCode, on this computer only"));
    }
    layout()->addWidget(content_);
}

QString AIUsageView::percentText(const UsageSnapshot::Limit& limit) const {
    const auto shown = service_.display(limit);
    return shown ? fromUTF8(shown->text) : QStringLiteral("\u2014");
}

QString AIUsageView::detail(const UsageSnapshot::Limit& limit) const {
    return fromUTF8(AIUsageSupport::detail(limit, AIUsageViewSupport::dateFormat([this] { return queue_.now(); })));
}

QWidget* AIUsageView::peek(const UsageSnapshot& snapshot) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* totals = new QVBoxLayout();
    totals->setSpacing(2);
    auto* tokens = label(tokensText(snapshot.totals.tokens), DesignTokens::Typography::title(),
                         DesignTokens::Palette::primaryText, row);
    tokens->setObjectName(QStringLiteral("tokenTotal"));
    auto* cost =
        isEmpty(snapshot)
            ? label(noUsageText(snapshot, service_.period().value()), DesignTokens::Typography::caption(),
                    DesignTokens::Palette::secondaryText, row)
            : label(fromUTF8(AIUsageSupport::cost(snapshot.totals.costUSD)) + " " + text("API-equivalent today"),
                    DesignTokens::Typography::caption(), DesignTokens::Palette::secondaryText, row);
    cost->setObjectName(isEmpty(snapshot) ? QStringLiteral("noUsage") : QStringLiteral("costTotal"));
    totals->addWidget(tokens);
    totals->addWidget(cost);
    layout->addLayout(totals);
    layout->addStretch(1);
    const size_t gauges = std::min<size_t>(snapshot.limits.size(), peekGauges);
    for (size_t i = 0; i < gauges; ++i) {
        const auto& limit = snapshot.limits[i];
        auto* gauge = new AIUsageGauge(limit.usedPct, percentText(limit),
                                       fromUTF8(AIUsageSupport::windowLabel(limit.window)), 34, row);
        gauge->setToolTip(detail(limit));
        layout->addWidget(gauge, 0, Qt::AlignVCenter);
    }
    return row;
}

QWidget* AIUsageView::full(const UsageSnapshot& snapshot) {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // Header: period picker, token and cost totals.
    auto* header = new QHBoxLayout();
    auto* picker = new SegmentedControl(
        {text("Today"), text("7 days"), text("30 days")},
        [this](int index) {
            const auto period = static_cast<UsagePeriod>(index);
            service_.setPeriod(period);
        },
        column);
    picker->setObjectName(QStringLiteral("periodPicker"));
    picker->setFixedWidth(pickerWidth);
    picker->setSelectedIndex(static_cast<int>(service_.period().value()));
    header->addWidget(picker);
    header->addStretch(1);
    auto* tokens = label(tokensText(snapshot.totals.tokens), DesignTokens::Typography::title(),
                         DesignTokens::Palette::primaryText, column);
    tokens->setObjectName(QStringLiteral("tokenTotal"));
    auto* cost = label(fromUTF8(AIUsageSupport::cost(snapshot.totals.costUSD)), DesignTokens::Typography::title(),
                       DesignTokens::Palette::accent, column);
    cost->setObjectName(QStringLiteral("costTotal"));
    cost->setToolTip(text("API-equivalent cost (what the same tokens would cost on the API)"));
    header->addWidget(tokens);
    header->addWidget(cost);
    layout->addLayout(header);

    // Body: limits, and the top tools and projects, each a list that scrolls
    // where the island is too short for all of it.
    auto* body = new QHBoxLayout();
    body->setSpacing(16);
    auto* limits = new QVBoxLayout();
    limits->setSpacing(4);
    limits->addWidget(
        label(text("Limits"), DesignTokens::Typography::caption(), DesignTokens::Palette::tertiaryText, column));
    QScrollArea* limitList = RebuiltContent::scrollingRows(column, [&](QWidget* list, QVBoxLayout* rows) {
        if (snapshot.limits.empty()) {
            auto* none = label(text("No limit readings in the logs yet"), DesignTokens::Typography::caption(),
                               DesignTokens::Palette::tertiaryText, list);
            none->setObjectName(QStringLiteral("noLimits"));
            rows->addWidget(none);
        }
        for (const auto& limit : snapshot.limits) rows->addWidget(limitRow(limit, list));
    });
    limitList->setObjectName(QStringLiteral("limitList"));
    limits->addWidget(limitList, 1);
    body->addLayout(limits, 1);

    QScrollArea* groups = RebuiltContent::scrollingRows(column, [&](QWidget* list, QVBoxLayout* rows) {
        rows->setSpacing(3);
        rows->addWidget(
            label(text("By tool"), DesignTokens::Typography::caption(), DesignTokens::Palette::tertiaryText, list));
        if (snapshot.byTool.empty()) {
            auto* none = label(noUsageText(snapshot, service_.period().value()), DesignTokens::Typography::caption(),
                               DesignTokens::Palette::tertiaryText, list);
            none->setObjectName(QStringLiteral("noUsage"));
            rows->addWidget(none);
        }
        for (size_t i = 0; i < std::min<size_t>(snapshot.byTool.size(), toolRows); ++i) {
            QWidget* row =
                groupRow(fromUTF8(AIUsageSupport::toolLabel(snapshot.byTool[i].key)), snapshot.byTool[i], list);
            row->setObjectName(QStringLiteral("toolRow"));
            rows->addWidget(row);
        }
        // No heading over no projects.
        if (snapshot.byProject.empty()) return;
        rows->addSpacing(4);
        rows->addWidget(label(text("Top projects"), DesignTokens::Typography::caption(),
                              DesignTokens::Palette::tertiaryText, list));
        for (size_t i = 0; i < std::min<size_t>(snapshot.byProject.size(), projectRows); ++i) {
            QWidget* row = groupRow(fromUTF8(snapshot.byProject[i].label), snapshot.byProject[i], list);
            row->setObjectName(QStringLiteral("projectRow"));
            rows->addWidget(row);
        }
    });
    groups->setObjectName(QStringLiteral("groupList"));
    groups->setFixedWidth(groupsWidth);
    body->addWidget(groups);
    // The body takes the room between header and footer, which keeps the
    // footer at the bottom.
    layout->addLayout(body, 1);

    // Footer: the price note and the two buttons.
    auto* footer = new QHBoxLayout();
    footer->setSpacing(6);
    const std::string asOf = snapshot.pricingAsOf ? *snapshot.pricingAsOf : "?";
    auto* note = label(fromUTF8(AIUsageSupport::substitute(AppResources::localized("Prices as of %@ \u00B7 "), asOf)) +
                           text("usage figures by Tallyloom"),
                       smallFont(9), DesignTokens::Palette::tertiaryText, column);
    note->setObjectName(QStringLiteral("priceNote"));
    footer->addWidget(note);
    footer->addStretch(1);
    auto* refresh = new ToolbarTextButton(
        text("Refresh"), [this] { service_.refresh(); }, column);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    auto* report = new ToolbarTextButton(
        text("Open Full Report"), [this] { service_.openFullReport(); }, column);
    report->setObjectName(QStringLiteral("reportButton"));
    // Without the usage application there is no report to open.
    report->setVisible(service_.canOpenFullReport());
    footer->addWidget(refresh);
    footer->addWidget(report);
    layout->addLayout(footer);
    return column;
}

QWidget* AIUsageView::limitRow(const UsageSnapshot::Limit& limit, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("limitRow"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout();
    auto* title = new LimitTitle(fromUTF8(limit.title()), row);
    title->setObjectName(QStringLiteral("limitTitle"));
    top->addWidget(title);
    top->addWidget(new Badge(fromUTF8(AIUsageSupport::accuracyLabel(limit.accuracy)), row));
    top->addStretch(1);
    auto* percent =
        label(percentText(limit), DesignTokens::Typography::body(), DesignTokens::Palette::primaryText, row);
    percent->setObjectName(QStringLiteral("limitPercent"));
    top->addWidget(percent);
    layout->addLayout(top);
    layout->addWidget(new AIUsageBar(limit.usedPct, row));
    const QFont detailFont = smallFont(9);
    auto* line = label(QString(), detailFont, DesignTokens::Palette::tertiaryText, row);
    line->setObjectName(QStringLiteral("limitDetail"));
    line->setText(detail(limit));
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(line);
    return row;
}

QWidget* AIUsageView::groupRow(const QString& name, const UsageSnapshot::Group& group, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = label(name, DesignTokens::Typography::caption(), DesignTokens::Palette::primaryText, row);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setText(QFontMetricsF(title->font()).elidedText(name, Qt::ElideRight, groupsWidth - 70));
    layout->addWidget(title, 1);
    layout->addWidget(label(fromUTF8(AIUsageSupport::cost(group.costUSD)), DesignTokens::Typography::caption(),
                            DesignTokens::Palette::secondaryText, row));
    return row;
}
