#include "Platform/Qt/QtOwnWindows.h"

#include "QtTestApplication.h"

#include <QDialog>
#include <QMenu>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class QtOwnWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQtApplication(); }

    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

TEST_F(QtOwnWindowsTest, DialogsPopupsModalWindowsAndWindowsThatAskTakeTheKeysWhileShown) {
    QtOwnWindows own;
    int changes = 0;
    Cancellable watch = own.changed().sink([&](std::monostate) { ++changes; });
    ASSERT_FALSE(own.state().keyTakerShown);

    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        bool takesKeys;
    };
    const Case cases[] = {
        {"a plain window (the settings window)", [] { return new QWidget(nullptr, Qt::Window); }, false},
        {"a tooltip", [] { return new QWidget(nullptr, Qt::ToolTip); }, false},
        {"a dialog", [] { return new QDialog; }, true},
        {"a menu", [] { return new QMenu; }, true},
        {"a modal window",
         [] {
             auto* window = new QWidget(nullptr, Qt::Window);
             window->setWindowModality(Qt::ApplicationModal);
             return window;
         },
         true},
        {"a window that asks (the shelf's preview)",
         [] {
             auto* window = new QWidget(nullptr, Qt::Window);
             window->winId();  // makes the native window
             window->windowHandle()->setProperty(OwnWindows::kTakesKeysWhileShownProperty, true);
             return window;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes = 0;
        std::unique_ptr<QWidget> window(c.make());
        window->resize(200, 100);
        window->show();
        EXPECT_EQ(own.state().keyTakerShown, c.takesKeys) << "told at once, when shown";
        settle();
        EXPECT_EQ(own.state().keyTakerShown, c.takesKeys);
        window->hide();
        settle();
        EXPECT_FALSE(own.state().keyTakerShown);
        if (c.takesKeys) {
            EXPECT_GE(changes, 2) << "shown and hidden are announced";
        }
        // Gone while shown.
        window->show();
        settle();
        window.reset();
        settle();
        EXPECT_FALSE(own.state().keyTakerShown);
    }
}

TEST_F(QtOwnWindowsTest, TheWindowWithTheKeyboardIsNamedByItsNativeId) {
    QtOwnWindows own;
    QWidget window(nullptr, Qt::Window);
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    settle();
    if (QGuiApplication::focusWindow() != window.windowHandle()) GTEST_SKIP() << "the platform gave no focus";
    EXPECT_EQ(own.state().focused, static_cast<std::uint64_t>(window.winId()));
}

}  // namespace
