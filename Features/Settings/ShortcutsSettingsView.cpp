#include "Features/Settings/ShortcutsSettingsView.h"

#include "Features/Settings/ShortcutRecorder.h"
#include "Settings/SettingsStore.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

using Action = HotKeyCenter::Action;

struct Row {
    Action action;
    const char* key;
    const char* label;
};

constexpr Row kRows[] = {
    {Action::summonShelf, "summonShelf", "Show the shelf at the pointer"},
    {Action::addClipboardToShelf, "addClipboardToShelf", "Add the clipboard to the shelf"},
    {Action::clipboardHistory, "clipboardHistory", "Open clipboard history"},
};

std::optional<KeyCombo> entry(const SettingsStore::HotKeyMap& keys, const char* key) {
    const auto found = keys.find(key);
    return found == keys.end() ? std::nullopt : std::optional<KeyCombo>(found->second);
}

}  // namespace

ShortcutsSettingsView::ShortcutsSettingsView(SettingsStore& settings, HotKeyCenter& hotKeys, QWidget* parent)
    : SettingsForm(parent) {
    QFrame* global = addSection(text("Global shortcuts"));
    for (const Row& row : kRows) {
        auto write = [&settings, key = row.key](std::optional<KeyCombo> combo) {
            SettingsStore::HotKeyMap keys = settings.hotKeys.value();
            if (combo)
                keys[key] = *combo;
            else
                keys.erase(key);
            settings.hotKeys.set(std::move(keys));
        };
        auto failed = [&hotKeys, action = row.action] { return hotKeys.failed().count(action) > 0; };
        auto* recorder = new ShortcutRecorder(entry(settings.hotKeys.value(), row.key), std::move(write),
                                              std::move(failed), hotKeys);
        recorders_[row.action] = recorder;
        addRow(global, text(row.label), recorder);
    }
    addCaption(global, text("Click a shortcut, then press the new keys. Esc cancels, Delete removes it."));
    binder().observe(settings.hotKeys, [this](const SettingsStore::HotKeyMap& keys) {
        for (const Row& row : kRows) recorders_.at(row.action)->setCombo(entry(keys, row.key));
        scheduleWarnings();
    });

    QFrame* island = addSection(text("In the island"));
    addRow(island, text("Close island"), new QLabel(QStringLiteral("Esc")));
    addRow(island, text("Clipboard: choose / paste as plain text"),
           new QLabel(QStringLiteral("Return  /  Alt+Return")));
    addRow(island, text("Clipboard: move selection"), new QLabel(QStringLiteral("Up, Down")));
    finish();
}

void ShortcutsSettingsView::scheduleWarnings() {
    // The hot keys are registered again by the setting's other observers:
    // read the refusals after they ran.
    if (warningsScheduled_) return;
    warningsScheduled_ = true;
    QPointer<ShortcutsSettingsView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->warningsScheduled_ = false;
        for (auto& [action, recorder] : self->recorders_) recorder->refreshWarning();
    });
}
