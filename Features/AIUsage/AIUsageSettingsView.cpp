#include "Features/AIUsage/AIUsageSettingsView.h"

#include "Features/AIUsage/AIUsageViewSupport.h"
#include "IslandCore/AIUsage/AIUsageSupport.h"
#include "IslandCore/Settings/SettingsWording.h"
#include "Platform/MainQueue.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using AIUsageViewSupport::text;

namespace {

QLabel* explanation(const QString& words, QWidget* parent) {
    auto* label = new QLabel(words, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() - 1);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void setColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QColor secondary(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

}  // namespace

const std::vector<AIUsageSettingsView::LiveTool>& AIUsageSettingsView::liveTools() {
    static const std::vector<LiveTool> tools = {{"claude", "Claude Code"}, {"codex", "Codex"}, {"antigravity", "Antigravity"}};
    return tools;
}

AIUsageSettingsView::AIUsageSettingsView(SettingsStore& settings, AIUsageService& service,
                                         std::function<void()> claudeRefresh, MainQueue& queue, QWidget* parent)
    : QWidget(parent), settings_(settings), service_(service), claudeRefresh_(std::move(claudeRefresh)), queue_(queue) {
    auto* page = new QVBoxLayout(this);

    // Claude Code activity.
    auto* claude = new QGroupBox(text("Claude Code activity"), this);
    auto* claudeLayout = new QVBoxLayout(claude);
    claudeActivity_ = new QCheckBox(text("Show how long Claude has been working, and alert when it's done"), claude);
    claudeSound_ = new QCheckBox(text("Play a sound when Claude is done"), claude);
    claudeLayout->addWidget(claudeActivity_);
    claudeLayout->addWidget(claudeSound_);
    claudeLayout->addWidget(explanation(
        text("Reads only when each turn starts and ends in Claude Code's session files (~/.claude/projects), never "
             "the conversation. Turns under 15 seconds finish without an alert."),
        claude));
    connect(claudeActivity_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.claudeActivity.set(on);
        if (claudeRefresh_) claudeRefresh_();
    });
    connect(claudeSound_, &QCheckBox::toggled, this, [this](bool on) { settings_.claudeDoneSound.set(on); });
    page->addWidget(claude);

    // Live limit reading.
    auto* live = new QGroupBox(text("Live limit reading (optional)"), this);
    auto* liveLayout = new QVBoxLayout(live);
    liveLayout->addWidget(explanation(
        text("Asks your own installed CLIs for current plan limits, the same way their /usage commands do: no model "
             "request, no tokens spent, using your existing login. Without this, limits come only from what the logs "
             "already contain and may be out of date. Korvid never installs a CLI; it only uses ones you already "
             "have."),
        live));
    for (const LiveTool& tool : liveTools()) {
        ToolRow row{tool.id};
        auto* box = new QWidget(live);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        row.toggle = new QCheckBox(box);
        auto* labels = new QVBoxLayout();
        labels->setSpacing(1);
        auto* name = new QLabel(QString::fromUtf8(tool.name), box);
        row.path = new QLabel(box);
        row.path->setTextFormat(Qt::PlainText);
        QFont small = row.path->font();
        small.setPointSizeF(small.pointSizeF() - 1);
        row.path->setFont(small);
        row.status = new QLabel(box);
        row.status->setTextFormat(Qt::PlainText);
        row.status->setWordWrap(true);
        QFont smaller = small;
        smaller.setPointSizeF(small.pointSizeF() - 1);
        row.status->setFont(smaller);
        labels->addWidget(name);
        labels->addWidget(row.path);
        labels->addWidget(row.status);
        boxLayout->addWidget(row.toggle, 0, Qt::AlignTop);
        boxLayout->addLayout(labels, 1);
        liveLayout->addWidget(box);
        const std::string id = tool.id;
        connect(row.toggle, &QCheckBox::toggled, this, [this, id](bool on) {
            settings_.aiLiveTools.set(AIUsageSupport::settingLiveTool(settings_.aiLiveTools.value(), id, on));
        });
        tools_.push_back(row);
    }
    auto* intervalRow = new QFormLayout();
    interval_ = new QComboBox(live);
    for (int minutes : kReadingIntervals)
        interval_->addItem(QString::fromStdString(AIUsageSupport::substitute(
                               AppResources::localized("%d min"), std::to_string(minutes))),
                           minutes);
    intervalRow->addRow(text("Read every"), interval_);
    liveLayout->addLayout(intervalRow);
    connect(interval_, &QComboBox::activated, this,
            [this](int index) { settings_.aiLiveMinutes.set(interval_->itemData(index).toInt()); });
    page->addWidget(live);

    // The limit beside the notch, used or remaining, alerts.
    auto* limits = new QFormLayout();
    liveActivity_ = new QCheckBox(QString::fromStdString(SettingsWording::forLinux(text("Show the current limit beside the notch").toStdString())), this);
    limits->addRow(liveActivity_);
    showAs_ = new QComboBox(this);
    showAs_->addItem(text("Used"), false);
    showAs_->addItem(text("Remaining"), true);
    limits->addRow(text("Show limits as"), showAs_);
    alerts_ = new QCheckBox(text("Alert at 80% and 95% of a limit"), this);
    limits->addRow(alerts_);
    page->addLayout(limits);
    connect(liveActivity_, &QCheckBox::toggled, this, [this](bool on) { settings_.aiLiveActivity.set(on); });
    connect(showAs_, &QComboBox::activated, this,
            [this](int index) { settings_.aiShowRemaining.set(showAs_->itemData(index).toBool()); });
    connect(alerts_, &QCheckBox::toggled, this, [this](bool on) { settings_.aiLimitAlerts.set(on); });

    // What is read and kept.
    auto* about = new QGroupBox(this);
    auto* aboutLayout = new QVBoxLayout(about);
    aboutLayout->addWidget(explanation(
        text("Reads the usage logs Claude Code, Codex, Antigravity and OpenCode already write, into Korvid' own "
             "archive (usage.db). Prompts and responses are never stored, only counts. Korvid makes no network "
             "requests for this and never installs or runs those tools."),
        about));
    aboutLayout->addWidget(explanation(
        text("Usage reading is built on Tallyloom by its author, under the MIT licence. Figures are labelled Exact, "
             "Estimated or Captured."),
        about));
    reveal_ = new QPushButton(text("Show Archive in File Manager"), about);
    connect(reveal_, &QPushButton::clicked, this, [this] { service_.revealArchive(); });
    aboutLayout->addWidget(reveal_, 0, Qt::AlignLeft);
    page->addWidget(about);
    page->addStretch(1);

    const auto redraw = [this](const auto&) { refreshControls(); };
    refreshControls();
    subscriptions_.push_back(settings_.claudeActivity.publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(settings_.claudeDoneSound.publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(settings_.aiLiveTools.publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(settings_.aiLiveMinutes.publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(settings_.aiLiveActivity.publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(settings_.aiShowRemaining.publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(settings_.aiLimitAlerts.publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(service_.detectedCLIs().publisher().dropFirst().receiveOn(queue_).sink(redraw));
    subscriptions_.push_back(service_.snapshot().publisher().dropFirst().receiveOn(queue_).sink(redraw));
}

QCheckBox* AIUsageSettingsView::liveToggle(const std::string& tool) const {
    for (const ToolRow& row : tools_)
        if (row.id == tool) return row.toggle;
    return nullptr;
}
QLabel* AIUsageSettingsView::pathLabel(const std::string& tool) const {
    for (const ToolRow& row : tools_)
        if (row.id == tool) return row.path;
    return nullptr;
}
QLabel* AIUsageSettingsView::statusLabel(const std::string& tool) const {
    for (const ToolRow& row : tools_)
        if (row.id == tool) return row.status;
    return nullptr;
}

void AIUsageSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    service_.detectCLIs();
}

void AIUsageSettingsView::refreshControls() {
    const auto setChecked = [](QCheckBox* box, bool on) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    };
    setChecked(claudeActivity_, settings_.claudeActivity.value());
    setChecked(claudeSound_, settings_.claudeDoneSound.value());
    claudeSound_->setVisible(settings_.claudeActivity.value());

    const auto& selected = settings_.aiLiveTools.value();
    const auto& detected = service_.detectedCLIs().value();
    const auto& snapshot = service_.snapshot().value();
    const auto format = AIUsageViewSupport::dateFormat();
    for (ToolRow& row : tools_) {
        const bool on = std::find(selected.begin(), selected.end(), row.id) != selected.end();
        const auto found = detected.find(row.id);
        const std::optional<std::string> path =
            found != detected.end() && found->second ? found->second : std::nullopt;
        setChecked(row.toggle, on);
        row.toggle->setEnabled(path || on);
        if (path) {
            row.path->setText(row.path->fontMetrics().elidedText(QString::fromStdString(*path), Qt::ElideMiddle, 360));
            row.path->setToolTip(QString::fromStdString(*path));
            setColor(row.path, secondary(this));
        } else {
            row.path->setText(text("Not installed"));
            row.path->setToolTip(QString());
            setColor(row.path, AIUsageViewSupport::systemOrange());
        }
        const UsageSnapshot::LiveStatus* status = nullptr;
        if (snapshot && snapshot->live)
            for (const auto& entry : *snapshot->live)
                if (entry.tool == row.id) {
                    status = &entry;
                    break;
                }
        row.status->setVisible(status != nullptr);
        if (status) {
            row.status->setText(QString::fromStdString(AIUsageSupport::liveText(*status, format)));
            setColor(row.status, status->status == "error" ? AIUsageViewSupport::systemRed() : secondary(this));
        }
    }

    const int interval = interval_->findData(static_cast<int>(settings_.aiLiveMinutes.value()));
    {
        const QSignalBlocker blocker(interval_);
        interval_->setCurrentIndex(interval);
    }
    interval_->setEnabled(!selected.empty());
    setChecked(liveActivity_, settings_.aiLiveActivity.value());
    {
        const QSignalBlocker blocker(showAs_);
        showAs_->setCurrentIndex(settings_.aiShowRemaining.value() ? 1 : 0);
    }
    setChecked(alerts_, settings_.aiLimitAlerts.value());
}
