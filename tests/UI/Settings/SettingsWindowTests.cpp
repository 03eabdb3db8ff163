#include "Features/Settings/SettingsPages.h"
#include "Features/Settings/SettingsWindow.h"
#include "Features/Settings/SettingsWindowPresenter.h"
#include "Features/Settings/ShortcutRecorder.h"
#include "Features/Settings/ShortcutsSettingsView.h"
#include "Platform/Qt/QtOwnWindows.h"
#include "Services/Settings/SettingsWindowController.h"
#include "tests/UI/Gallery/SettingsGallery.h"
#include "tests/UI/RenderSupport.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The window as the application shows it, through its controller; the window goes with the bench.
struct WindowBench : SettingsTestBench {
    SettingsWindowController controller;
    SettingsWindowPresenter presenter{controller};

    ~WindowBench() { SettingsPages::registerPage(SettingsPage::profiles, nullptr); }
};

}  // namespace

TEST(SettingsWindow, OneWindowThatKeepsItsPlaceAndThePageLastShown) {
    WindowBench bench;
    SettingsWindowController& controller = bench.controller;
    controller.show();
    SettingsWindow* window = bench.presenter.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvid Settings"));
    EXPECT_EQ(window->size(), QSize(780, 500));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());  // not resizable
    EXPECT_EQ(window->sidebar()->width(), 170);
    EXPECT_EQ(window->sidebar()->count(), 16);
    EXPECT_EQ(window->sidebar()->item(4)->text(), QStringLiteral("Profiles"));
    EXPECT_EQ(window->shownPage(), SettingsPage::general);
    EXPECT_EQ(window->pageTitle(), QStringLiteral("General"));

    window->move(window->pos() + QPoint(37, 21));
    const QPoint moved = window->pos();
    controller.show(SettingsWindowController::kProfilesPage);
    EXPECT_EQ(bench.presenter.window(), window);
    EXPECT_EQ(window->pos(), moved);
    EXPECT_EQ(window->shownPage(), SettingsPage::profiles);
    EXPECT_EQ(window->pageTitle(), QStringLiteral("Profiles"));
    EXPECT_EQ(window->sidebar()->currentRow(), 4);

    window->close();
    EXPECT_FALSE(window->isVisible());
    controller.show();
    EXPECT_EQ(bench.presenter.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), moved);
    EXPECT_EQ(window->shownPage(), SettingsPage::profiles);

    controller.show(std::string("no-such-page"));  // keeps the selection
    EXPECT_EQ(window->shownPage(), SettingsPage::profiles);
}

// Asked for while it is on screen (another start of Korvid asks so), the
// window is checked as a window shown again is: it stays where the user left
// it while one screen holds it whole, and is placed anew, whole on the screen,
// where none does (a screen unplugged or made smaller since it was placed).
TEST(SettingsWindow, AskedForWhileOnScreenItStaysOnItsScreenOrIsPlacedAnew) {
    QtOwnWindows own;  // no island: a window placed anew is centred in its screen's work area
    WindowBench bench;
    bench.controller.show();
    QApplication::processEvents();
    SettingsWindow* window = bench.presenter.window();
    ASSERT_TRUE(window);
    const QRect screen = window->screen()->geometry();
    // Where the window's client area goes when it is placed anew, with the
    // decoration the placement assumes by then.
    const auto placedAnew = [&] {
        const QMargins m = own.assumedMargins();
        const QRect area = window->screen()->availableGeometry();
        const QSize frame = window->size().grownBy(m);
        return area.topLeft() +
               QPoint((area.width() - frame.width() + 1) / 2, (area.height() - frame.height() + 1) / 2) +
               QPoint(m.left(), m.top());
    };

    struct Case {
        const char* name;
        QPoint movedTo;  // where the client area lies when Settings is asked for
        bool stays;
    };
    const QPoint withinScreen =
        screen.topLeft() + QPoint(own.assumedMargins().left(), own.assumedMargins().top()) + QPoint(3, 1);
    const Case cases[] = {
        {"moved by the user, within the screen", withinScreen, true},
        {"partly off the screen's right edge", withinScreen + QPoint(screen.width() / 2, 0), false},
        {"on no screen", screen.bottomRight() + QPoint(400, 300), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->setGeometry(QRect(c.movedTo, window->size()));
        QApplication::processEvents();
        ASSERT_EQ(window->geometry().topLeft(), c.movedTo);
        bench.controller.show();
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible());
        const QPoint expected = c.stays ? c.movedTo : placedAnew();
        EXPECT_EQ(window->geometry().topLeft(), expected)
            << "at " << window->geometry().x() << "," << window->geometry().y() << ", expected " << expected.x() << ","
            << expected.y();
    }
}

// The window and the controller's presenter go with the presenter; the controller then only logs.
TEST(SettingsWindow, ThePresenterTakesItsWindowAlong) {
    SettingsTestBench bench;
    SettingsWindowController controller;
    QPointer<SettingsWindow> window;
    {
        SettingsWindowPresenter presenter(controller);
        controller.show(SettingsPage::advanced);
        window = presenter.window();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_FALSE(window);
    EXPECT_FALSE(controller.presenter);
    controller.show(SettingsPage::profiles);  // no window to show: the selection still moves
    EXPECT_EQ(controller.navigation().page.value(), SettingsPage::profiles);
}

TEST(SettingsWindow, SidebarDrivesTheDetailAndAClearedSelectionShowsGeneral) {
    WindowBench bench;
    bench.controller.show();
    SettingsWindow* window = bench.presenter.window();
    ASSERT_TRUE(window);

    window->sidebar()->setCurrentRow(15);
    EXPECT_EQ(bench.controller.navigation().page.value(), SettingsPage::advanced);
    EXPECT_EQ(window->shownPage(), SettingsPage::advanced);
    EXPECT_EQ(window->pageTitle(), QStringLiteral("Advanced"));

    window->sidebar()->clearSelection();
    EXPECT_EQ(bench.controller.navigation().page.value(), std::nullopt);
    EXPECT_EQ(window->shownPage(), SettingsPage::general);
    EXPECT_EQ(window->pageTitle(), QString());
    EXPECT_TRUE(window->pageView());
}

namespace {

// The sidebar and the detail agree: `page`'s row is the one selected and
// current row, and its page is on show under its title.
void expectShowsRow(WindowBench& bench, SettingsPage page) {
    SettingsWindow& window = *bench.presenter.window();
    const auto selected = window.sidebar()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(window.sidebar()->row(selected.front()), static_cast<int>(page));
    EXPECT_EQ(window.sidebar()->currentRow(), static_cast<int>(page));
    EXPECT_EQ(bench.controller.navigation().page.value(), page);
    EXPECT_EQ(window.shownPage(), page);
    EXPECT_EQ(window.pageTitle(), QString::fromUtf8(SettingsPageSupport::title(page)));
}

}  // namespace

// Whatever the user does in the sidebar, the page on show is the highlighted
// row's: clicks on the empty space under the rows and a Ctrl+click or
// Ctrl+Space on the selected row leave both as they are; a click on another
// row and the arrow keys move both.
TEST(SettingsWindow, TheSidebarAlwaysShowsTheHighlightedRowsPage) {
    WindowBench bench;
    bench.controller.show(SettingsPage::shelf);
    SettingsWindow* window = bench.presenter.window();
    ASSERT_TRUE(window);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QListWidget* sidebar = window->sidebar();
    sidebar->setFocus();
    QCoreApplication::processEvents();

    const QRect lastRow = sidebar->visualItemRect(sidebar->item(sidebar->count() - 1));
    const QPoint under(lastRow.center().x(), lastRow.bottom() + 24);
    ASSERT_LT(under.y(), sidebar->viewport()->height()) << "no empty space under the rows";
    ASSERT_FALSE(sidebar->indexAt(under).isValid());
    const auto rowCentre = [sidebar](SettingsPage page) {
        return sidebar->visualItemRect(sidebar->item(static_cast<int>(page))).center();
    };
    const auto click = [sidebar](QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, modifiers, at);
    };
    const auto key = [sidebar](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(sidebar, k, modifiers);
    };

    const struct {
        const char* name;
        SettingsPage from;
        std::function<void()> act;
        SettingsPage shows;
    } cases[] = {
        {"a click under the last row", SettingsPage::shelf, [&] { click(under); }, SettingsPage::shelf},
        {"a click under the last row, selected", SettingsPage::advanced, [&] { click(under); }, SettingsPage::advanced},
        {"a double click under the last row", SettingsPage::music,
         [&] { QTest::mouseDClick(sidebar->viewport(), Qt::LeftButton, Qt::NoModifier, under); }, SettingsPage::music},
        {"a Ctrl+click under the last row", SettingsPage::shelf, [&] { click(under, Qt::ControlModifier); },
         SettingsPage::shelf},
        {"a Ctrl+click on the selected row", SettingsPage::shelf,
         [&] { click(rowCentre(SettingsPage::shelf), Qt::ControlModifier); }, SettingsPage::shelf},
        {"Ctrl+Space on the selected row", SettingsPage::shelf, [&] { key(Qt::Key_Space, Qt::ControlModifier); },
         SettingsPage::shelf},
        {"a click on another row", SettingsPage::shelf, [&] { click(rowCentre(SettingsPage::timer)); },
         SettingsPage::timer},
        {"a Ctrl+click on another row", SettingsPage::shelf,
         [&] { click(rowCentre(SettingsPage::timer), Qt::ControlModifier); }, SettingsPage::timer},
        {"Down", SettingsPage::shelf, [&] { key(Qt::Key_Down); }, SettingsPage::clipboard},
        {"Up", SettingsPage::shelf, [&] { key(Qt::Key_Up); }, SettingsPage::music},
        {"Down on the last row", SettingsPage::advanced, [&] { key(Qt::Key_Down); }, SettingsPage::advanced},
        {"End", SettingsPage::shelf, [&] { key(Qt::Key_End); }, SettingsPage::advanced},
        {"Home", SettingsPage::shelf, [&] { key(Qt::Key_Home); }, SettingsPage::general},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.controller.show(c.from);
        QCoreApplication::processEvents();
        expectShowsRow(bench, c.from);
        c.act();
        QCoreApplication::processEvents();
        expectShowsRow(bench, c.shows);
    }
    bench.controller.show(SettingsPage::shelf);
    click(under);
    QCoreApplication::processEvents();
    RenderSupport::save(window->grab().toImage(), "settings-sidebar-after-clicks");

    // With no page chosen the window shows General under no title, and no
    // row looks chosen.
    bench.controller.navigation().page.set(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->shownPage(), SettingsPage::general);
    EXPECT_EQ(window->pageTitle(), QString());
    EXPECT_TRUE(sidebar->selectedItems().isEmpty());
    EXPECT_EQ(sidebar->currentRow(), -1);
    RenderSupport::save(window->grab().toImage(), "settings-sidebar-no-page");
    // A click on a row chooses it again.
    click(rowCentre(SettingsPage::music));
    QCoreApplication::processEvents();
    expectShowsRow(bench, SettingsPage::music);
}

TEST(SettingsWindow, APageIsBuiltWhenSelectedAndDroppedWhenLeft) {
    WindowBench bench;
    int built = 0;
    SettingsPages::registerPage(SettingsPage::profiles, [&built] {
        ++built;
        auto* view = new QLabel(QStringLiteral("profiles page"));
        view->setObjectName(QStringLiteral("registeredProfiles"));
        return view;
    });
    bench.controller.show(SettingsPage::profiles);
    SettingsWindow* window = bench.presenter.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(built, 1);
    QPointer<QWidget> first = window->pageView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), QStringLiteral("registeredProfiles"));

    bench.controller.show(SettingsPage::profiles);  // already shown: not rebuilt
    EXPECT_EQ(built, 1);
    window->sidebar()->setCurrentRow(0);
    EXPECT_FALSE(first);  // deleted with its state
    window->sidebar()->setCurrentRow(4);
    EXPECT_EQ(built, 2);
    EXPECT_NE(window->pageView(), nullptr);
}

TEST(SettingsWindow, EveryPageRendersInTheWindow) {
    WindowBench bench;
    for (SettingsPage page : SettingsPageSupport::allPages()) {
        bench.controller.show(page);
        SettingsWindow* window = bench.presenter.window();
        ASSERT_TRUE(window);
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->pageView()) << SettingsPageSupport::toString(page);
        EXPECT_EQ(window->shownPage(), page);
        EXPECT_FALSE(window->pageView()->isHidden());
        // The page fills the detail column beside the sidebar.
        EXPECT_GE(window->pageView()->geometry().left(), SettingsWindow::sidebarWidth);
        EXPECT_LE(window->pageView()->geometry().right(), SettingsWindow::width);
        const QImage picture = window->grab().toImage();
        EXPECT_EQ(picture.size() / picture.devicePixelRatio(), QSize(780, 500));
        RenderSupport::save(picture, "settings-" + std::string(SettingsPageSupport::toString(page)));
    }
}

// The pages this area builds itself, each in the window as the user opens it.
TEST(SettingsWindow, GalleryEveryBuiltInPageFitsTheWindow) {
    WindowBench bench;
    for (SettingsPage page :
         {SettingsPage::general, SettingsPage::appearance, SettingsPage::hover, SettingsPage::sections,
          SettingsPage::music, SettingsPage::shelf, SettingsPage::shortcuts, SettingsPage::advanced}) {
        const ViewFit::Findings findings = SettingsGallery::shoot(page);
        EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
    }
}

namespace {

// One notch of the wheel over `widget`, as the window system delivers it: a
// control that takes the focus by wheel gets it first, then the event goes to
// the widget under the pointer.
void wheelDownOver(QWidget* widget) {
    if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) widget->setFocus(Qt::MouseFocusReason);
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    QApplication::processEvents();
}

}  // namespace

// Scrolling a page over its pickers, spin boxes and sliders moves the page and
// changes no setting; a control the user has focused takes the wheel.
TEST(SettingsWindow, TheWheelOverAnUnfocusedControlScrollsThePage) {
    WindowBench bench;
    bench.controller.show(SettingsPage::general);
    SettingsWindow* window = bench.presenter.window();
    ASSERT_TRUE(window);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    auto* page = qobject_cast<QAbstractScrollArea*>(window->pageView());
    ASSERT_TRUE(page);
    QScrollBar* bar = page->verticalScrollBar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_GT(bar->maximum(), 0) << "the page must be longer than the window";

    QComboBox* display = nullptr;
    for (QComboBox* box : page->findChildren<QComboBox*>())
        if (box->currentText() == QStringLiteral("Primary display (automatic)")) display = box;
    ASSERT_TRUE(display);
    bench.takeWrites();
    wheelDownOver(display);
    EXPECT_EQ(display->currentText(), QStringLiteral("Primary display (automatic)"));
    EXPECT_EQ(bench.settings.displayMode.value(), DisplayMode::automatic);
    EXPECT_TRUE(bench.takeWrites().empty());
    EXPECT_GT(bar->value(), 0) << "the page scrolled";
    EXPECT_FALSE(display->hasFocus());

    // Every slider and spin box of the page is held the same way.
    for (QWidget* control : page->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(page) ||
            !(qobject_cast<QAbstractSpinBox*>(control) ||
              (qobject_cast<QAbstractSlider*>(control) && !qobject_cast<QScrollBar*>(control))))
            continue;
        bar->setValue(0);
        wheelDownOver(control);
        EXPECT_GT(bar->value(), 0) << ViewFit::describe(*control).toStdString();
    }
    EXPECT_TRUE(bench.takeWrites().empty());

    // Focused by a click or Tab, the picker takes the wheel.
    display->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(display->hasFocus());
    const int scrolled = bar->value();
    wheelDownOver(display);
    EXPECT_EQ(display->currentText(), QStringLiteral("Display with the pointer"));
    EXPECT_EQ(bench.settings.displayMode.value(), DisplayMode::followCursor);
    EXPECT_EQ(bar->value(), scrolled);
}

// Escape and Ctrl+W close the window, as preference windows on this desktop
// do, whichever control has the focus; a control that takes Escape itself (an
// open list, a shortcut being recorded) has it first and the window stays.
TEST(SettingsWindow, EscapeAndCtrlWCloseItUnlessAControlTakesTheKeyFirst) {
    WindowBench bench;
    const auto open = [&](SettingsPage page) {
        bench.controller.show(page);
        SettingsWindow* window = bench.presenter.window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
        return window;
    };
    // A key press as X11 delivers it (with its keycode), to the focused widget.
    const auto press = [](QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const quint32 keycode = key == Qt::Key_Escape ? 9 : 25;  // Escape, W
        QKeyEvent event(QEvent::KeyPress, key, modifiers, keycode, 0, 0);
        QApplication::sendEvent(to, &event);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, keycode, 0, 0);
        QApplication::sendEvent(to, &release);
    };
    // The first control of a kind on a page.
    const auto first = []<typename T>(SettingsWindow* window, T*) -> QWidget* {
        const auto found = window->pageView()->findChildren<T*>();
        return found.isEmpty() ? nullptr : found.front();
    };

    // A text field on the page (as the profile and recipe editors hold).
    const auto textField = [](SettingsWindow* window) -> QWidget* {
        auto* field = new QLineEdit(QStringLiteral("Work"), window->pageView());
        field->show();
        return field;
    };

    const struct {
        const char* name;
        SettingsPage page;
        std::function<QWidget*(SettingsWindow*)> focus;
        int key;
        Qt::KeyboardModifiers modifiers;
    } closing[] = {
        {"Escape in the sidebar", SettingsPage::general, [](SettingsWindow* w) { return w->sidebar(); }, Qt::Key_Escape,
         Qt::NoModifier},
        {"Ctrl+W in the sidebar", SettingsPage::general, [](SettingsWindow* w) { return w->sidebar(); }, Qt::Key_W,
         Qt::ControlModifier},
        {"Escape on a closed picker", SettingsPage::general,
         [&](SettingsWindow* w) { return first(w, static_cast<QComboBox*>(nullptr)); }, Qt::Key_Escape, Qt::NoModifier},
        {"Escape in a text field", SettingsPage::general, textField, Qt::Key_Escape, Qt::NoModifier},
        {"Ctrl+W in a text field", SettingsPage::general, textField, Qt::Key_W, Qt::ControlModifier},
    };
    for (const auto& c : closing) {
        SCOPED_TRACE(c.name);
        SettingsWindow* window = open(c.page);
        QWidget* focus = c.focus(window);
        ASSERT_TRUE(focus);
        focus->setFocus();
        press(focus, c.key, c.modifiers);
        EXPECT_FALSE(window->isVisible());
    }

    {
        SCOPED_TRACE("an open picker's list");
        SettingsWindow* window = open(SettingsPage::general);
        auto* picker = static_cast<QComboBox*>(first(window, static_cast<QComboBox*>(nullptr)));
        ASSERT_TRUE(picker);
        picker->showPopup();
        ASSERT_TRUE(picker->view()->isVisible());
        press(picker->view(), Qt::Key_Escape);
        EXPECT_FALSE(picker->view()->isVisible()) << "Escape did not close the list";
        EXPECT_TRUE(window->isVisible()) << "Escape for the list closed the window";
    }
    {
        SCOPED_TRACE("a shortcut being recorded");
        SettingsWindow* window = open(SettingsPage::shortcuts);
        auto* page = qobject_cast<ShortcutsSettingsView*>(window->pageView());
        ASSERT_TRUE(page);
        ShortcutRecorder* recorder = page->recorder(HotKeyCenter::Action::summonShelf);
        recorder->button()->setFocus();
        recorder->start();
        ASSERT_TRUE(recorder->isRecording());
        press(recorder->button(), Qt::Key_Escape);
        EXPECT_FALSE(recorder->isRecording()) << "Escape did not cancel the recording";
        EXPECT_TRUE(window->isVisible()) << "Escape for the recorder closed the window";
        press(recorder->button(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << "Escape after the recording did not close the window";
    }
}
