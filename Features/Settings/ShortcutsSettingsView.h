#pragma once

// The Shortcuts page: a recorder for each of the three global shortcuts
// (stored in "HotKeys"; removing one is kept across launches) and, for
// reference, the fixed keys inside the open island.

#include "Features/Settings/SettingsForm.h"
#include "Services/Shell/HotKeyCenter.h"

#include <map>

class ShortcutRecorder;
class SettingsStore;

class ShortcutsSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    ShortcutsSettingsView(SettingsStore& settings, HotKeyCenter& hotKeys, QWidget* parent = nullptr);

    ShortcutRecorder* recorder(HotKeyCenter::Action action) const { return recorders_.at(action); }

private:
    void scheduleWarnings();

    std::map<HotKeyCenter::Action, ShortcutRecorder*> recorders_;
    bool warningsScheduled_ = false;
};
