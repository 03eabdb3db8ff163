#pragma once

// The settings page of the local API: the switch that lets programs use the
// island (and the address they reach it at), the first request as a terminal
// command to copy, and the allowed programs, each
// with a button that takes its access away. It keeps no state: it shows the
// server's port, problem and clients and the "APIEnabled" setting, and
// redraws when any of them changes. The settings window places it.

#include "Platform/Cancellable.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <vector>

class APIServer;
class Pasteboard;
class SettingsStore;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class APISettingsView final : public QWidget {
    Q_OBJECT
public:
    // `now` gives the time the last-use texts count from.
    APISettingsView(APIServer& server, SettingsStore& settings, Pasteboard& pasteboard, std::function<double()> now,
                    QWidget* parent = nullptr);

    QCheckBox* enabledSwitch() const { return switch_; }
    QPushButton* copyButton() const { return copy_; }
    // The Remove button of each client row, in the order of the clients.
    const std::vector<QPushButton*>& removeButtons() const { return removeButtons_; }
    // Every text the page shows now, top to bottom.
    QStringList texts() const;
    // The terminal command the page offers.
    QString tryCommand() const;

private:
    void scheduleRebuild();
    void rebuild();

    APIServer& server_;
    SettingsStore& settings_;
    Pasteboard& pasteboard_;
    std::function<double()> now_;
    std::vector<Cancellable> subscriptions_;
    bool rebuildScheduled_ = false;

    QCheckBox* switch_ = nullptr;
    QLabel* addressRow_ = nullptr;
    QPushButton* copy_ = nullptr;
    QVBoxLayout* clientsLayout_ = nullptr;
    QWidget* clientsBox_ = nullptr;
    std::vector<QPushButton*> removeButtons_;
};
