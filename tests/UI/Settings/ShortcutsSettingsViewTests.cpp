#include "Features/Settings/ShortcutRecorder.h"
#include "Features/Settings/ShortcutsSettingsView.h"
#include "UI/Components/SymbolView.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Action = HotKeyCenter::Action;
using M = KeyCombo::Modifiers;

// X11 keycodes (evdev + 8) of the keys the tests press.
constexpr quint32 kSpace = 57 + 8, kA = 30 + 8, kF5 = 63 + 8, kBackSpace = 14 + 8, kEscape = 1 + 8, kControlL = 29 + 8,
                  kDeleteKey = 111 + 8, kHome = 102 + 8, kV = 47 + 8;

struct ShortcutsBench : SettingsTestBench {
    int beeps = 0;
    std::unique_ptr<ShortcutsSettingsView> page;
    QLineEdit* elsewhere = nullptr;  // a focused field the keys would otherwise reach
    Cancellable registration;

    ShortcutsBench() {
        // As the application does: every change of the setting registers the three again.
        registration = settings.hotKeys.sink([this](const SettingsStore::HotKeyMap& keys) {
            for (auto [action, key] : {std::pair{Action::summonShelf, "summonShelf"},
                                       std::pair{Action::addClipboardToShelf, "addClipboardToShelf"},
                                       std::pair{Action::clipboardHistory, "clipboardHistory"}}) {
                auto found = keys.find(key);
                hotKeys.registerAction(action,
                                       found == keys.end() ? std::nullopt : std::optional<KeyCombo>(found->second));
            }
        });
        page = std::make_unique<ShortcutsSettingsView>(settings, hotKeys);
        elsewhere = new QLineEdit(page.get());
        page->show();
        elsewhere->setFocus();
        for (Action action : {Action::summonShelf, Action::addClipboardToShelf, Action::clipboardHistory})
            page->recorder(action)->beep = [this] { ++beeps; };
        settle();
    }
    ShortcutRecorder& recorder(Action action = Action::summonShelf) { return *page->recorder(action); }
    // A key press as X11 delivers it, to the focused widget.
    void press(int key, quint32 scanCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const QString& text = QString()) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(elsewhere, &event);
    }
    QString label(Action action = Action::summonShelf) { return recorder(action).button()->text(); }
    std::optional<KeyCombo> stored(const char* key = "summonShelf") {
        auto found = settings.hotKeys.value().find(key);
        return found == settings.hotKeys.value().end() ? std::nullopt : std::optional<KeyCombo>(found->second);
    }
};

}  // namespace

TEST(ShortcutsSettingsView, DefaultsShowAndATakenCombinationIsStored) {
    ShortcutsBench bench;
    EXPECT_EQ(bench.label(Action::summonShelf), QStringLiteral("Ctrl+Alt+S"));
    EXPECT_EQ(bench.label(Action::addClipboardToShelf), QStringLiteral("Alt+Super+V"));
    EXPECT_EQ(bench.label(Action::clipboardHistory), QStringLiteral("Ctrl+Alt+V"));
    // Keys are named in words, never with the other desktop's glyphs.
    for (const QString& text : bench.page->visibleTexts())
        for (const QChar glyph : QStringLiteral("\u2303\u2325\u21E7\u2318\u21A9\u2191\u2193"))
            EXPECT_FALSE(text.contains(glyph)) << text.toStdString();
    EXPECT_TRUE(bench.page->visibleTexts().contains(QStringLiteral("Return  /  Alt+Return")));

    bench.recorder().button()->click();
    EXPECT_TRUE(bench.recorder().isRecording());
    EXPECT_EQ(bench.label(), QStringLiteral("Press keys\u2026"));
    EXPECT_TRUE(bench.hotKeys.isSuspended());  // Korvid's own grabs are lifted
    EXPECT_TRUE(bench.registrar.registrations().empty());

    bench.press(Qt::Key_Control, kControlL, Qt::ControlModifier);  // a modifier alone: nothing
    EXPECT_TRUE(bench.recorder().isRecording());
    EXPECT_EQ(bench.beeps, 0);

    bench.press(Qt::Key_Space, kSpace, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(bench.recorder().isRecording());
    EXPECT_EQ(bench.stored(), (KeyCombo{49, M{M::control | M::option}}));
    EXPECT_EQ(bench.defaults.writes().back().key, "HotKeys");
    EXPECT_EQ(bench.label(), QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_FALSE(bench.hotKeys.isSuspended());
    EXPECT_EQ(bench.registrar.registrations().size(), 3u);
}

TEST(ShortcutsSettingsView, RefusedKeysBeepAndKeepRecording) {
    ShortcutsBench bench;
    bench.recorder().button()->click();
    bench.defaults.clearWrites();
    const struct {
        int key;
        quint32 scanCode;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } refused[] = {
        {Qt::Key_A, kA, Qt::NoModifier, "a"},
        {Qt::Key_A, kA, Qt::ShiftModifier, "A"},
        {Qt::Key_F5, kF5, Qt::NoModifier, ""},
        {Qt::Key_Home, kHome, Qt::MetaModifier, ""},  // no name in the key table
    };
    int beeps = 0;
    for (const auto& key : refused) {
        bench.press(key.key, key.scanCode, key.modifiers, QString::fromUtf8(key.text));
        EXPECT_EQ(bench.beeps, ++beeps);
        EXPECT_TRUE(bench.recorder().isRecording());
        EXPECT_TRUE(bench.recorder().isInvalid());
    }
    EXPECT_TRUE(bench.defaults.writes().empty());
    EXPECT_TRUE(bench.elsewhere->text().isEmpty());  // every key was eaten

    bench.press(Qt::Key_F5, kF5, Qt::ControlModifier);
    EXPECT_EQ(bench.label(), QStringLiteral("Ctrl+F5"));
    EXPECT_TRUE(bench.recorder().isInvalid());  // red until the next recording starts
    bench.recorder().button()->click();
    EXPECT_FALSE(bench.recorder().isInvalid());
    bench.press(Qt::Key_Escape, kEscape, Qt::MetaModifier);  // cancels; Escape is never recorded
    EXPECT_FALSE(bench.recorder().isRecording());
    EXPECT_EQ(bench.stored(), (KeyCombo{96, M{M::control}}));
}

TEST(ShortcutsSettingsView, DeleteRemovesTheShortcutForGood) {
    for (auto [key, scanCode] :
         {std::pair{int(Qt::Key_Backspace), kBackSpace}, std::pair{int(Qt::Key_Delete), kDeleteKey}}) {
        ShortcutsBench bench;
        bench.recorder(Action::clipboardHistory).button()->click();
        bench.press(key, scanCode, Qt::ControlModifier);
        EXPECT_FALSE(bench.recorder(Action::clipboardHistory).isRecording());
        EXPECT_EQ(bench.stored("clipboardHistory"), std::nullopt);
        EXPECT_EQ(bench.settings.hotKeys.value().size(), 2u);  // a missing key is no shortcut, not the default
        EXPECT_EQ(bench.label(Action::clipboardHistory), QStringLiteral("None"));
        EXPECT_EQ(bench.registrar.registrations().size(), 2u);
    }
}

TEST(ShortcutsSettingsView, ARefusedRegistrationShowsTheWarningWhileNotRecording) {
    ShortcutsBench bench;
    EXPECT_TRUE(bench.recorder().warning()->isHidden());
    bench.registrar.markTaken(9, HotKeyRegistrar::kControlMask | HotKeyRegistrar::kShiftMask);
    bench.recorder().button()->click();
    bench.press(Qt::Key_V, kV, Qt::ControlModifier | Qt::ShiftModifier);
    bench.settle();
    EXPECT_EQ(bench.stored(), (KeyCombo{9, M{M::control | M::shift}}));  // kept and shown
    EXPECT_EQ(bench.label(), QStringLiteral("Ctrl+Shift+V"));
    EXPECT_FALSE(bench.recorder().warning()->isHidden());
    EXPECT_EQ(bench.recorder().warning()->toolTip(), QStringLiteral("Another app already uses this shortcut"));

    bench.recorder().button()->click();  // recording hides it
    EXPECT_TRUE(bench.recorder().warning()->isHidden());
    bench.press(Qt::Key_Space, kSpace, Qt::ControlModifier | Qt::AltModifier);
    bench.settle();
    EXPECT_TRUE(bench.recorder().warning()->isHidden());
}

TEST(ShortcutsSettingsView, LeavingThePageEndsTheRecording) {
    ShortcutsBench bench;
    bench.recorder().button()->click();
    bench.page->hide();
    EXPECT_FALSE(bench.recorder().isRecording());
    EXPECT_FALSE(bench.hotKeys.isSuspended());
    bench.page->show();
    bench.elsewhere->setFocus();
    bench.press(Qt::Key_A, kA, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(bench.beeps, 0);
    EXPECT_EQ(bench.elsewhere->text(), QStringLiteral("a"));  // keys reach the window again
}
