#pragma once

// The settings page of the AI usage meters and Claude Code's activity wings,
// a settings form like the other pages. Every control writes its setting at
// once; the page keeps nothing itself.
// Each time it is shown it asks the usage service which AI tools' command
// lines are installed, and it shows those paths and the latest live-reading
// status of each tool.

#include "Features/Settings/SettingsForm.h"
#include "Platform/Cancellable.h"

#include <functional>
#include <string>
#include <vector>

class AIUsageService;
class MainQueue;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class SettingsStore;

class AIUsageSettingsView : public SettingsForm {
    Q_OBJECT

public:
    // The tools whose own command lines may be asked for live limit readings.
    struct LiveTool {
        const char* id;
        const char* name;
    };
    static const std::vector<LiveTool>& liveTools();
    static constexpr int kReadingIntervals[] = {5, 10, 15, 30, 60};

    // `claudeRefresh` starts or stops following Claude Code's logs by the
    // setting (ClaudeActivityService::refresh in the application).
    // `queue` is the main queue; changes are read on its next turn.
    AIUsageSettingsView(SettingsStore& settings, AIUsageService& service, std::function<void()> claudeRefresh,
                        MainQueue& queue, QWidget* parent = nullptr);

    // The controls, for tests.
    QCheckBox* claudeActivityToggle() const { return claudeActivity_; }
    QCheckBox* claudeSoundToggle() const { return claudeSound_; }
    QCheckBox* liveToggle(const std::string& tool) const;
    QLabel* pathLabel(const std::string& tool) const;
    QLabel* statusLabel(const std::string& tool) const;
    QComboBox* intervalPicker() const { return interval_; }
    QCheckBox* liveActivityToggle() const { return liveActivity_; }
    QComboBox* showAsPicker() const { return showAs_; }
    QCheckBox* alertsToggle() const { return alerts_; }
    QPushButton* revealButton() const { return reveal_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct ToolRow {
        std::string id;
        QCheckBox* toggle = nullptr;
        QLabel* path = nullptr;
        QLabel* status = nullptr;
    };

    void refreshControls();

    SettingsStore& settings_;
    AIUsageService& service_;
    std::function<void()> claudeRefresh_;
    MainQueue& queue_;
    QCheckBox* claudeActivity_ = nullptr;
    QCheckBox* claudeSound_ = nullptr;
    QWidget* claudeSoundRow_ = nullptr;
    std::vector<ToolRow> tools_;
    QComboBox* interval_ = nullptr;
    QCheckBox* liveActivity_ = nullptr;
    QComboBox* showAs_ = nullptr;
    QCheckBox* alerts_ = nullptr;
    QPushButton* reveal_ = nullptr;
    Cancellables subscriptions_;
};
