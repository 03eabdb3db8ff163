// The watch editor in its window, as the user drives it with the keyboard and
// through its file panel: Escape cancels the editor unless something in it
// takes the key first, and a file chosen reaches only an editor that is still
// there.

#include "Features/Watch/RegionPicker.h"
#include "Features/Watch/WatchEditorView.h"
#include "Features/Watch/WatchEditorWindowController.h"
#include "Features/Watch/WatchRuleForm.h"
#include "Services/Watch/WatchEditorModel.h"
#include "tests/Services/Watch/WatchTestBench.h"
#include "tests/Support/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

const WatchTemplate& builtIn(const std::string& id) {
    for (const WatchTemplate& t : WatchTemplate::builtIns())
        if (t.id == id) return t;
    throw std::runtime_error("no template " + id);
}

// The file panel on screen, if any.
QFileDialog* shownFilePanel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible()) return panel;
    return nullptr;
}

// The widget a key pressed now goes to: the open popup's focus, else the
// window's focus widget, else the window.
QWidget* keyTarget(QWidget* window) {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    return window->focusWidget() ? window->focusWidget() : window;
}

class WatchEditorWindowTest : public ::testing::Test, protected WatchTestBench {
protected:
    WatchEditorWindowTest() {
        showWindow(1, "make");
        showWindow(2, "Watch Fixture - 3 items", "fixture");
    }

    void settle() {
        queue.runDue();
        QApplication::processEvents();
    }

    // Processes events until `condition` holds; false when it still does not after a generous while.
    bool waitFor(const std::function<bool()>& condition) {
        const QDeadlineTimer deadline(60000);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            queue.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    ScopedShared<MainQueue> sharedQueue{queue};
};

TEST_F(WatchEditorWindowTest, EscapeCancelsTheEditorUnlessSomethingInItTakesTheKeyFirst) {
    struct Case {
        const char* name;
        std::optional<WatchTemplate> watchTemplate;  // none: the gallery
        // Puts the focus where the key is pressed, or opens what takes it first.
        std::function<void(WatchEditorView&)> prepare;
        Qt::KeyboardModifiers modifiers;
        bool cancels;
    };
    const Case cases[] = {
        {"in the name field", builtIn("builtin.download"),
         [](WatchEditorView& view) { view.ruleForm()->nameField()->setFocus(); }, Qt::NoModifier, true},
        {"in a stepper", builtIn("builtin.download"),
         [](WatchEditorView& view) { view.ruleForm()->percentStepper()->setFocus(); }, Qt::NoModifier, true},
        {"in the window list", builtIn("builtin.download"),
         [](WatchEditorView& view) { view.windowList()->list()->setFocus(); }, Qt::NoModifier, true},
        {"on a closed combo box", builtIn("builtin.download"),
         [](WatchEditorView& view) { view.ruleForm()->kindPicker()->setFocus(); }, Qt::NoModifier, true},
        {"with no control focused", builtIn("builtin.download"), [](WatchEditorView&) {}, Qt::NoModifier, true},
        {"on the gallery", std::nullopt, [](WatchEditorView&) {}, Qt::NoModifier, true},
        {"with Shift held", builtIn("builtin.download"),
         [](WatchEditorView& view) { view.ruleForm()->nameField()->setFocus(); }, Qt::ShiftModifier, false},
        {"in a combo box's open list: the list closes", builtIn("builtin.download"),
         [](WatchEditorView& view) { view.ruleForm()->kindPicker()->showPopup(); }, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchEditorWindowController controller(*service, workspace);
        controller.show(std::nullopt, c.watchTemplate);
        settle();
        QWidget* window = controller.window();
        ASSERT_TRUE(window && window->isVisible());
        c.prepare(*controller.view());
        settle();
        const bool popup = QApplication::activePopupWidget() != nullptr;
        QTest::keyClick(keyTarget(window), Qt::Key_Escape, c.modifiers);
        settle();
        EXPECT_EQ(window->isVisible(), !c.cancels);
        if (popup) {
            EXPECT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); })) << "the list closed";
        }
    }
}

TEST_F(WatchEditorWindowTest, EscapeDuringARegionDragGivesUpTheDragAndLeavesTheEditorOpen) {
    WatchEditorWindowController controller(*service, workspace);
    controller.show(std::nullopt, builtIn("builtin.changed"));
    settle();
    QWidget* window = controller.window();
    WatchEditorView& view = *controller.view();
    view.windowList()->list()->setCurrentRow(view.windowList()->rowOf(1));
    settle();
    SelectionOverlay* overlay = view.regionPicker()->canvas()->overlay();
    ASSERT_TRUE(overlay->isVisible());
    const Rect before = view.model().region();

    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(overlay, QPoint(40, 30));
    QTest::mouseMove(overlay, QPoint(80, 60));
    ASSERT_NE(view.model().region(), before) << "the drag draws a new selection";
    QTest::keyClick(keyTarget(window), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view.model().region(), before);
    QTest::mouseMove(overlay, QPoint(120, 90));
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    EXPECT_EQ(view.model().region(), before) << "the rest of the gesture draws nothing";

    // Without a drag, Escape goes on to the editor.
    QTest::keyClick(keyTarget(window), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(window->isVisible());
}

// The file panel is answered (with a file) once it is up, after whatever
// happened to the editor meanwhile.
TEST_F(WatchEditorWindowTest, AFileChosenReachesOnlyAnEditorThatIsStillThere) {
    TempFolder folder;
    const std::filesystem::path file = folder / "report.txt";
    TempFolder::write(file, "done");
    struct Case {
        const char* name;
        std::function<void(WatchEditorWindowController&)> whileUp;
        // The follow-up of the editor in the window afterwards; none when no editor is left.
        std::optional<std::string> followUp;
    };
    const Case cases[] = {
        {"its editor still there: the file is kept", [](WatchEditorWindowController&) {}, file.string()},
        {"a new editor shown in the window meanwhile",
         [](WatchEditorWindowController& controller) {
             QPointer<WatchEditorView> old = controller.view();
             controller.show(std::nullopt, builtIn("builtin.download"));
             delete old.data();
         },
         ""},
        {"the window deleted meanwhile, as at quit",
         [](WatchEditorWindowController& controller) { delete controller.window(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchEditorWindowController controller(*service, workspace);
        controller.show(std::nullopt, builtIn("builtin.download"));
        settle();
        WatchRuleForm* form = controller.view()->ruleForm();
        form->followUpPicker()->setCurrentIndex(1);
        settle();
        ASSERT_TRUE(form->shows(form->chooseButton()));

        bool answered = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QPointer<QFileDialog> panel = shownFilePanel();
            if (!panel) return;
            poll.stop();
            c.whileUp(controller);
            if (panel) {
                panel->selectFile(QString::fromStdString(file.string()));
                static_cast<QDialog*>(panel.data())->accept();  // as its Open button does
            }
            answered = true;
        });
        poll.start();
        form->chooseButton()->click();
        ASSERT_TRUE(waitFor([&] { return answered; }));
        settle();
        EXPECT_FALSE(shownFilePanel());
        if (c.followUp) {
            ASSERT_TRUE(controller.view());
            EXPECT_EQ(controller.view()->model().followUpText(), *c.followUp);
        } else {
            EXPECT_FALSE(controller.window());
        }
    }
}

}  // namespace
