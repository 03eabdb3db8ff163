// What counts as a click on the island itself: the root view open on a
// section of stand-in widgets, driven by mouse events through its window as
// the window system delivers them (Qt picks the widget under the pointer,
// hands the release to the widget that had the press, passes ignored events
// to the parents). Only a press and release that both land on the island's
// empty space click it; a control that takes a press owns its release.

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandViewModel.h"
#include "Services/Island/LiveActivityCenter.h"

#include "Island/IslandRootView.h"
#include "Island/WidgetView.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A control that acts on the press alone and leaves its release to Qt's
// default, which passes it on to its parents.
class PressOnlyControl : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A control that acts on the release and lets its press go by.
class ReleaseOnlyControl : public QWidget {
public:
    using QWidget::QWidget;
    int releases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// A control whose press makes its owner build it again on the next turn of
// the event loop, as a view rebuilt from the state the press changed: the
// old one is gone before the release, which then goes to the new one under
// the pointer.
class RebuiltControl : public QWidget {
public:
    RebuiltControl(std::function<void()> rebuild, QWidget* parent) : QWidget(parent), rebuild_(std::move(rebuild)) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        QMetaObject::invokeMethod(parentWidget(), rebuild_, Qt::QueuedConnection);
    }

private:
    std::function<void()> rebuild_;
};

// The section's body: each stand-in in a column of its own, 40 points high,
// the body's own empty space between and around them.
class StandInSection : public QWidget {
public:
    StandInSection() {
        label = new QLabel(QStringLiteral("12:04"), this);
        label->setGeometry(10, 10, 60, 40);
        pressOnly = new PressOnlyControl(this);
        pressOnly->setGeometry(80, 10, 60, 40);
        releaseOnly = new ReleaseOnlyControl(this);
        releaseOnly->setGeometry(150, 10, 60, 40);
        button = new QPushButton(QStringLiteral("Start"), this);
        button->setGeometry(220, 10, 60, 40);
        rebuild();
    }

    void rebuild() {
        delete rebuilt;
        rebuilt = new RebuiltControl([this] { rebuild(); }, this);
        rebuilt->setGeometry(290, 10, 60, 40);
        rebuilt->show();
        ++builds;
    }

    QLabel* label;
    PressOnlyControl* pressOnly;
    ReleaseOnlyControl* releaseOnly;
    QPushButton* button;
    QPointer<RebuiltControl> rebuilt;
    int builds = 0;
};

class IslandClickTest : public ::testing::Test {
public:
    IslandClickTest() : registry(FeatureRegistry::makeModules()), center(queue) {
        EXPECT_TRUE(registry.setViewFactory("timer", [this](FeatureModule&, FeatureViewKind) {
            section = new StandInSection;
            return std::make_unique<WidgetView>(section);
        }));
        actions.click = [this] { ++clicks; };
        model.notchSize.set({160, 20});
        model.topInset.set(3);
        model.sections.set({{"timer", "Timer", "timer"}});
        model.section.set("timer");
        model.contentPresentation.set(IslandPresentation::expanded);
        model.contentSize.set({440, 124});
        root = std::make_unique<IslandRootView>(model, registry, center, actions, queue);
        root->resize(724, 363);
        root->show();
        queue.runDue();
        QApplication::processEvents();
    }

    // A point of `widget` (its centre unless given) in the window's coordinates.
    QPoint at(const QWidget* widget, std::optional<QPoint> point = std::nullopt) const {
        return widget->mapTo(root.get(), point.value_or(widget->rect().center()));
    }
    // Empty space of the section's body, below the stand-ins.
    QPoint bodySpace() const { return at(section, QPoint(200, 70)); }
    // Empty space of the content itself: the header between the profile and the pin.
    QPoint contentSpace() const { return at(root->content(), QPoint(200, 10)); }

    void press(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(root->windowHandle(), button, {}, point);
    }
    void release(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(root->windowHandle(), button, {}, point);
        QApplication::processEvents();
    }
    void click(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
        press(point, button);
        release(point, button);
    }
    // Pressed at `from`, moved there in steps with the button held, released at `to`.
    void drag(QPoint from, QPoint to) {
        press(from);
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(root->windowHandle(), from + (to - from) * step / 4);
        release(to);
    }

    VirtualMainQueue queue;
    IslandViewModel model;
    FeatureRegistry registry;
    LiveActivityCenter center;
    IslandActions actions;
    int clicks = 0;
    StandInSection* section = nullptr;
    std::unique_ptr<IslandRootView> root;
};

TEST_F(IslandClickTest, onlyAPressAndReleaseOnEmptySpaceClickTheIsland) {
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(root->sectionBody(), section);
    struct Case {
        const char* gesture;
        std::function<void(IslandClickTest&)> run;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"a click on the content itself", [](IslandClickTest& t) { t.click(t.contentSpace()); }, 1},
        {"a click on the section's empty space", [](IslandClickTest& t) { t.click(t.bodySpace()); }, 1},
        {"a click on a label, which lets presses through", [](IslandClickTest& t) { t.click(t.at(t.section->label)); },
         1},
        {"a click on a control that takes only the press",
         [](IslandClickTest& t) { t.click(t.at(t.section->pressOnly)); }, 0},
        {"a click on a button", [](IslandClickTest& t) { t.click(t.at(t.section->button)); }, 0},
        {"a click on a control rebuilt by its own press", [](IslandClickTest& t) { t.click(t.at(t.section->rebuilt)); },
         0},
        {"a click on a control that acts on the release",
         [](IslandClickTest& t) { t.click(t.at(t.section->releaseOnly)); }, 0},
        // The press of the release-only control reached the content; the
        // next control's release must not be taken for its end.
        {"a click on a release-only control, then one on a control that takes only the press",
         [](IslandClickTest& t) {
             t.click(t.at(t.section->releaseOnly));
             t.click(t.at(t.section->pressOnly));
         },
         0},
        {"a press on a control that takes only the press, released on empty space",
         [](IslandClickTest& t) { t.drag(t.at(t.section->pressOnly), t.bodySpace()); }, 0},
        {"a press on a button dragged off it onto empty space",
         [](IslandClickTest& t) { t.drag(t.at(t.section->button), t.bodySpace()); }, 0},
        {"a press on empty space dragged onto a control that takes only the press",
         [](IslandClickTest& t) { t.drag(t.bodySpace(), t.at(t.section->pressOnly)); }, 0},
        {"a press on empty space dragged onto a button",
         [](IslandClickTest& t) { t.drag(t.bodySpace(), t.at(t.section->button)); }, 0},
        {"a press on the content dragged onto a control",
         [](IslandClickTest& t) { t.drag(t.contentSpace(), t.at(t.section->pressOnly)); }, 0},
        {"a press on a label moved off it onto the section's empty space",
         [](IslandClickTest& t) { t.drag(t.at(t.section->label), t.bodySpace()); }, 1},
        {"a press on empty space dragged off the island",
         [](IslandClickTest& t) { t.drag(t.bodySpace(), QPoint(5, 300)); }, 0},
        {"a right click on empty space", [](IslandClickTest& t) { t.click(t.bodySpace(), Qt::RightButton); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        clicks = 0;
        c.run(*this);
        EXPECT_EQ(clicks, c.clicks);
    }
    // The stand-ins saw what they act on.
    EXPECT_GT(section->pressOnly->presses, 0);
    EXPECT_GT(section->releaseOnly->releases, 0);
    EXPECT_GT(section->builds, 1);
}

}  // namespace
