#pragma once

// The Advanced page: "Reset all settings…" (after a confirmation whose one
// action is the destructive "Reset"), the acknowledgement of the usage
// library countwell is built on, and the command that follows Korvid's log.
// After a reset, `afterReset` tells the owners that do not observe their
// settings to apply them again.

#include "Features/Settings/SettingsForm.h"

#include <QMessageBox>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class SettingsStore;

class AdvancedSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    static constexpr const char* logCommand = "journalctl --user -f KORVID_SUBSYSTEM=dev.korvid.Korvid";

    AdvancedSettingsView(SettingsStore& settings, std::function<void()> afterReset, QWidget* parent = nullptr);

    QPushButton* resetButton() const { return reset_; }
    // The confirmation while it is up.
    QMessageBox* confirmation() const { return confirmation_.data(); }
    QLabel* logText() const { return log_; }

private:
    void confirmReset();

    SettingsStore& settings_;
    std::function<void()> afterReset_;
    QPushButton* reset_ = nullptr;
    QLabel* log_ = nullptr;
    QPointer<QMessageBox> confirmation_;
};
