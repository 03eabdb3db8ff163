#pragma once

// One global shortcut's recorder: a button showing the combination ("None"
// without one) and, while the system refused it, an orange warning symbol.
// A click starts recording: an application-wide event filter eats every key
// press (and shortcut override) until the recording ends, and Korvid's own
// hot keys are lifted meanwhile so that a held combination reaches it. Keys
// are read by position (the X11 keycode of the event), so the layout does not
// matter. Delete removes the shortcut, Escape cancels, a valid combination is
// taken, anything else beeps and shows the label in red while the recording
// goes on. Modifier keys alone do nothing.

#include "IslandCore/Foundation/KeyCombo.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class HotKeyCenter;
class QKeyEvent;
class QPushButton;
class SymbolView;

class ShortcutRecorder final : public QWidget {
    Q_OBJECT

public:
    using Write = std::function<void(std::optional<KeyCombo>)>;

    // `write` stores a new combination (none removes it); `failed` says
    // whether the system refused the stored one; `hotKeys` is suspended while
    // recording.
    ShortcutRecorder(std::optional<KeyCombo> combo, Write write, std::function<bool()> failed, HotKeyCenter& hotKeys,
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    void setCombo(std::optional<KeyCombo> combo);
    // Reads `failed` again (after the hot keys were registered again).
    void refreshWarning();

    bool isRecording() const { return recording_; }
    bool isInvalid() const { return invalid_; }
    QPushButton* button() const { return button_; }
    SymbolView* warning() const { return warning_; }

    // Sounds the refusal; QApplication::beep() unless a test replaces it.
    std::function<void()> beep;

    void start();
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void handle(const QKeyEvent& event);
    void showState();

    std::optional<KeyCombo> combo_;
    Write write_;
    std::function<bool()> failed_;
    HotKeyCenter& hotKeys_;
    QPushButton* button_;
    SymbolView* warning_;
    bool recording_ = false;
    bool invalid_ = false;
};
