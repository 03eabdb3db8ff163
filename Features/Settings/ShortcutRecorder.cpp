#include "Features/Settings/ShortcutRecorder.h"

#include "Features/Settings/SettingsForm.h"
#include "IslandCore/Settings/ShortcutRecording.h"
#include "IslandCore/Foundation/X11KeyMap.h"
#include "Services/Shell/HotKeyCenter.h"
#include "UI/Components/SymbolView.h"
#include "UI/DesignTokens.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {

constexpr std::uint32_t kForwardDeleteEvdev = 111;  // KEY_DELETE

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock: return true;
    default: return false;
    }
}

// The positional code of the key: X11 numbers keys as evdev + 8.
std::optional<std::uint32_t> positionalCode(const QKeyEvent& event) {
    const std::uint32_t scanCode = event.nativeScanCode();
    if (scanCode < 8) return std::nullopt;
    const std::uint32_t evdev = scanCode - 8;
    if (evdev == kForwardDeleteEvdev) return ShortcutRecording::forwardDeleteKey;
    return X11KeyMap::keyCodeForEvdev(evdev);
}

KeyCombo::Modifiers modifiersOf(Qt::KeyboardModifiers held) {
    using M = KeyCombo::Modifiers;
    std::uint64_t raw = 0;
    if (held & Qt::ControlModifier) raw |= M::control;
    if (held & Qt::AltModifier) raw |= M::option;
    if (held & Qt::ShiftModifier) raw |= M::shift;
    if (held & Qt::MetaModifier) raw |= M::command;  // Super
    return M{raw};
}

}  // namespace

ShortcutRecorder::ShortcutRecorder(std::optional<KeyCombo> combo, Write write, std::function<bool()> failed,
                                   HotKeyCenter& hotKeys, QWidget* parent)
    : QWidget(parent),
      beep([] { QApplication::beep(); }),
      combo_(std::move(combo)),
      write_(std::move(write)),
      failed_(std::move(failed)),
      hotKeys_(hotKeys),
      button_(new QPushButton(this)),
      warning_(new SymbolView("exclamationmark.triangle.fill", 12, DesignTokens::FormPalette::warning, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    warning_->setToolTip(SettingsForm::text("Another app already uses this shortcut"));
    layout->addWidget(warning_, 0, Qt::AlignVCenter);
    button_->setMinimumWidth(90);
    layout->addWidget(button_, 0, Qt::AlignVCenter);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (recording_)
            stop();
        else
            start();
    });
    showState();
}

ShortcutRecorder::~ShortcutRecorder() { stop(); }

void ShortcutRecorder::setCombo(std::optional<KeyCombo> combo) {
    combo_ = std::move(combo);
    showState();
}

void ShortcutRecorder::refreshWarning() { showState(); }

void ShortcutRecorder::start() {
    if (recording_) return;
    recording_ = true;
    invalid_ = false;
    qApp->installEventFilter(this);
    hotKeys_.suspend();
    showState();
}

void ShortcutRecorder::stop() {
    if (!recording_) return;
    recording_ = false;
    qApp->removeEventFilter(this);
    hotKeys_.resume();  // registers what was stored meanwhile
    showState();
}

bool ShortcutRecorder::eventFilter(QObject*, QEvent* event) {
    if (!recording_) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // One press reaches the filter once per receiver on its way up; the first is enough.
    if (!key->isAutoRepeat() && !isModifierKey(key->key())) handle(*key);
    return true;
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    stop();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::handle(const QKeyEvent& event) {
    const auto decision = ShortcutRecording::decide(positionalCode(event), modifiersOf(event.modifiers()));
    switch (decision.outcome) {
    case ShortcutRecording::Outcome::remove:
        combo_.reset();
        if (write_) write_(std::nullopt);
        stop();
        break;
    case ShortcutRecording::Outcome::cancel: stop(); break;
    case ShortcutRecording::Outcome::refuse:
        invalid_ = true;
        if (beep) beep();
        showState();
        break;
    case ShortcutRecording::Outcome::take:
        combo_ = decision.combo;
        if (write_) write_(decision.combo);
        stop();
        break;
    }
}

void ShortcutRecorder::showState() {
    if (recording_)
        button_->setText(SettingsForm::text("Press keys\u2026"));
    else if (combo_)
        button_->setText(QString::fromStdString(combo_->linuxDisplayString()));
    else
        button_->setText(SettingsForm::text("None"));
    QPalette palette = button_->palette();
    palette.setColor(QPalette::ButtonText, invalid_ ? DesignTokens::FormPalette::destructive
                                                    : QApplication::palette().color(QPalette::ButtonText));
    button_->setPalette(palette);
    warning_->setVisible(!recording_ && failed_ && failed_());
}
