#include "Features/AIUsage/AIUsageSettingsView.h"

#include "Features/AIUsage/AIUsageViewSupport.h"
#include "IslandCore/AIUsage/AIUsageSupport.h"
#include "Platform/MainQueue.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include "Features/Settings/SettingsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void setColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace

const std::vector<AIUsageSettingsView::LiveTool>& AIUsageSettingsView::liveTools() {
    static const std::vector<LiveTool> tools = {
        {"claude", "Claude Code"}, {"codex", "Codex"}, {"antigravity", "Antigravity"}};
    return tools;
}

AIUsageSettingsView::AIUsageSettingsView(SettingsStore& settings, AIUsageService& service,
                                         std::function<void()> claudeRefresh, MainQueue& queue, QWidget* parent)
    : SettingsForm(parent),
      settings_(settings),
      service_(service),
      claudeRefresh_(std::move(claudeRefresh)),
      queue_(queue) {
    // Claude Code activity.
    QFrame* claude = addSection(text("Claude Code activity"));
    claudeActivity_ = SettingsControls::toggle();
    addRow(claude, text("Show how long Claude has been working, and alert when it's done"), claudeActivity_);
    claudeSound_ = SettingsControls::toggle();
    claudeSoundRow_ = addRow(claude, text("Play a sound when Claude is done"), claudeSound_);
    addCaption(claude,
               text("Reads only when each turn starts and ends in Claude Code's session files (~/.claude/projects), "
                    "never the conversation. Turns under 15 seconds finish without an alert."));
    connect(claudeActivity_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.claudeActivity.set(on);
        if (claudeRefresh_) claudeRefresh_();
    });
    connect(claudeSound_, &QCheckBox::toggled, this, [this](bool on) { settings_.claudeDoneSound.set(on); });

    // Live limit reading.
    QFrame* live = addSection(text("Live limit reading (optional)"));
    addCaption(live,
               text("Asks your own installed CLIs for current plan limits, the same way their /usage commands do: no "
                    "model request, no tokens spent, using your existing login. Without this, limits come only from "
                    "what the logs already contain and may be out of date. Korvid never installs a CLI; it only uses "
                    "ones you already have."));
    for (const LiveTool& tool : liveTools()) {
        ToolRow row{tool.id};
        auto* box = new QWidget;
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 2, 0, 2);
        boxLayout->setSpacing(10);
        auto* labels = new QVBoxLayout;
        labels->setSpacing(1);
        labels->addWidget(new QLabel(QString::fromUtf8(tool.name), box));
        row.path = new QLabel(box);
        row.path->setTextFormat(Qt::PlainText);
        row.path->setFont(captionFont(font()));
        row.status = new QLabel(box);
        row.status->setTextFormat(Qt::PlainText);
        row.status->setWordWrap(true);
        row.status->setFont(captionFont(font()));
        labels->addWidget(row.path);
        labels->addWidget(row.status);
        boxLayout->addLayout(labels, 1);
        row.toggle = SettingsControls::toggle();
        row.toggle->setAccessibleName(QString::fromUtf8(tool.name));
        boxLayout->addWidget(row.toggle, 0, Qt::AlignVCenter);
        addWide(live, box);
        const std::string id = tool.id;
        connect(row.toggle, &QCheckBox::toggled, this, [this, id](bool on) {
            settings_.aiLiveTools.set(AIUsageSupport::settingLiveTool(settings_.aiLiveTools.value(), id, on));
        });
        tools_.push_back(row);
    }
    interval_ = new QComboBox;
    for (int minutes : kReadingIntervals)
        interval_->addItem(QString::fromStdString(
                               AIUsageSupport::substitute(AppResources::localized("%d min"), std::to_string(minutes))),
                           minutes);
    addRow(live, text("Read every"), interval_);
    connect(interval_, &QComboBox::activated, this,
            [this](int index) { settings_.aiLiveMinutes.set(interval_->itemData(index).toInt()); });

    // The limit in the island, used or remaining, alerts.
    QFrame* limits = addSection();
    liveActivity_ = SettingsControls::toggle();
    addRow(limits, linuxText("Show the current limit beside the notch"), liveActivity_);
    showAs_ = SettingsControls::picker({text("Used"), text("Remaining")});
    addRow(limits, text("Show limits as"), showAs_);
    alerts_ = SettingsControls::toggle();
    addRow(limits, text("Alert at 80% and 95% of a limit"), alerts_);
    connect(liveActivity_, &QCheckBox::toggled, this, [this](bool on) { settings_.aiLiveActivity.set(on); });
    connect(showAs_, &QComboBox::activated, this, [this](int index) { settings_.aiShowRemaining.set(index == 1); });
    connect(alerts_, &QCheckBox::toggled, this, [this](bool on) { settings_.aiLimitAlerts.set(on); });

    // What is read and kept.
    QFrame* about = addSection();
    addCaption(about,
               text("Reads the usage logs Claude Code, Codex, Antigravity and OpenCode already write, into Korvid's "
                    "own archive (usage.db). Prompts and responses are never stored, only counts. Korvid makes no "
                    "network requests for this and never installs or runs those tools."));
    addCaption(about,
               text("Usage reading is built on Tallyloom by its author, under the MIT licence. Figures are labelled "
                    "Exact, Estimated or Captured."));
    reveal_ = new QPushButton(text("Show Archive in File Manager"));
    connect(reveal_, &QPushButton::clicked, this, [this] { service_.revealArchive(); });
    addLeading(about, reveal_);
    finish();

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
    SettingsForm::showEvent(event);
    service_.detectCLIs();
}

void AIUsageSettingsView::refreshControls() {
    const auto setChecked = [](QCheckBox* box, bool on) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    };
    setChecked(claudeActivity_, settings_.claudeActivity.value());
    setChecked(claudeSound_, settings_.claudeDoneSound.value());
    claudeSoundRow_->setVisible(settings_.claudeActivity.value());

    const auto& selected = settings_.aiLiveTools.value();
    const auto& detected = service_.detectedCLIs().value();
    const auto& snapshot = service_.snapshot().value();
    const auto format = AIUsageViewSupport::dateFormat();
    for (ToolRow& row : tools_) {
        const bool on = std::find(selected.begin(), selected.end(), row.id) != selected.end();
        const auto found = detected.find(row.id);
        const std::optional<std::string> path = found != detected.end() && found->second ? found->second : std::nullopt;
        const UsageSnapshot::LiveStatus* status = nullptr;
        if (snapshot && snapshot->live)
            for (const auto& entry : *snapshot->live)
                if (entry.tool == row.id) {
                    status = &entry;
                    break;
                }
        // A reading (done, waiting or failed) shows the tool is there, whatever
        // the last detection found; "CLI not found" says the rest on its own.
        const bool read = status && status->status != "not_installed";
        setChecked(row.toggle, on);
        row.toggle->setEnabled(path || read || on);
        row.path->setVisible(path || !status);
        if (path) {
            row.path->setText(row.path->fontMetrics().elidedText(QString::fromStdString(*path), Qt::ElideMiddle, 360));
            row.path->setToolTip(QString::fromStdString(*path));
            setColor(row.path, secondaryColor(palette()));
        } else {
            row.path->setText(text("Not installed"));
            row.path->setToolTip(QString());
            setColor(row.path, AIUsageViewSupport::systemOrange());
        }
        row.status->setVisible(status != nullptr);
        if (status) {
            row.status->setText(QString::fromStdString(AIUsageSupport::liveText(*status, format)));
            setColor(row.status,
                     status->status == "error" ? AIUsageViewSupport::systemRed() : secondaryColor(palette()));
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
