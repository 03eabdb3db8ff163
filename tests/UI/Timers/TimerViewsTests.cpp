// The timer section's views and wings, drawn offscreen over a service on a
// virtual clock: what they show, what their controls do, and PNGs of each
// for a look (in <temp>/timer-png/).

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Timers/TimerService.h"
#include "Settings/SettingsStore.h"

#include "Features/Timers/CircleButton.h"
#include "Features/Timers/RulerSlider.h"
#include "Features/Timers/TimerAlertWing.h"
#include "Features/Timers/TimerPanes.h"
#include "Features/Timers/TimerSectionViews.h"
#include "Island/WingViews.h"
#include "UI/Components/SegmentedControl.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"

#include "Services/Island/FeatureRegistry.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class TimerViewsTest : public ::testing::Test {
protected:
    TimerViewsTest() {
        service = std::make_unique<TimerService>(queue, defaults, settings, center, sounds);
        service->setActive(true);
    }
    ~TimerViewsTest() override {
        service.reset();
        std::filesystem::remove_all(support);
    }

    // Lays the widget out at `size`, lets pending events run and saves a
    // picture of it over the island's black.
    QImage look(QWidget& widget, QSize size, const QString& name) {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        const QImage image = RenderSupport::render(widget, Qt::black);
        const QString folder = QDir::temp().filePath("timer-png");
        QDir().mkpath(folder);
        image.scaled(image.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(folder + "/" + name + ".png");
        return image;
    }

    std::filesystem::path support =
        std::filesystem::temp_directory_path() / ("timer-views-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
    FakeSoundPlayer sounds;
    std::unique_ptr<TimerService> service;
};

void mouse(QWidget& widget, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void key(QWidget& widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

int pixelsNear(const QImage& image, const QColor& color, int tolerance = 40) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < tolerance && std::abs(c.green() - color.green()) < tolerance &&
                std::abs(c.blue() - color.blue()) < tolerance)
                ++count;
        }
    return count;
}

TEST_F(TimerViewsTest, HalfwayThroughACountdownTheWingShowsTheTimeLeftAndAHalfRing) {
    service->startCountdown();
    queue.advance(150);
    const auto activity = center.activity(TimerService::kWingID);
    ASSERT_TRUE(activity);

    const auto leading = activity->leadingContent();
    const auto* ring = std::get_if<WingContent::Ring>(&leading.value);
    ASSERT_TRUE(ring);
    ASSERT_TRUE(ring->progress);
    EXPECT_NEAR(*ring->progress, 0.5, 1e-9);
    const auto trailing = activity->trailingContent();
    const auto* text = std::get_if<WingContent::Text>(&trailing.value);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "2:30");

    QWidget island;
    island.setAttribute(Qt::WA_TranslucentBackground);
    WingView left(&island), right(&island);
    left.setGeometry(0, 0, 40, 32);
    right.setGeometry(40, 0, 48, 32);
    left.setContent(leading);
    right.setContent(trailing);
    const QImage image = look(island, {88, 32}, "wing-halfway");
    EXPECT_EQ(qobject_cast<WingText*>(right.contentView())->text(), "2:30");

    // The completed arc runs clockwise from the top: the right half of the
    // ring is drawn in the tint, the left half only as the faint track.
    const QRect ringArea(left.contentView()->mapTo(&island, QPoint()), left.contentView()->size());
    const int centreX = ringArea.center().x();
    const QColor tint = DesignTokens::Palette::accent;
    int rightHalf = 0, leftHalf = 0;
    for (int y = ringArea.top(); y <= ringArea.bottom(); ++y)
        for (int x = ringArea.left(); x <= ringArea.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool tinted = std::abs(c.red() - tint.red()) < 40 && std::abs(c.green() - tint.green()) < 40 &&
                                std::abs(c.blue() - tint.blue()) < 40;
            if (tinted && x > centreX + 1) ++rightHalf;
            if (tinted && x < centreX - 1) ++leftHalf;
        }
    EXPECT_GT(rightHalf, 15);
    EXPECT_LT(leftHalf, rightHalf / 5);
}

TEST_F(TimerViewsTest, AnIdleSectionShowsTheLengthTheRulerAndThePresets) {
    TimerFullView view(*service);
    const QImage image = look(view, {600, 190}, "full-countdown-idle");
    auto* pane = qobject_cast<CountdownPane*>(view.pane());
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->timeText(), "5:00");
    EXPECT_EQ(pane->quickTitles(), (std::vector<QString>{"1m", "5m", "10m", "25m"}));
    EXPECT_TRUE(pane->showsRuler());
    EXPECT_FALSE(pane->showsReset());
    EXPECT_FALSE(pane->barProgress());
    EXPECT_EQ(pane->primaryButton()->systemImage(), "play.fill");
    EXPECT_FALSE(view.showsBanner());
    EXPECT_EQ(view.modeSwitch()->selectedIndex(), 0);
    EXPECT_GT(pixelsNear(image, Qt::white), 30) << "the time is drawn in white";

    // A preset sets the length while idle; once running the presets add to it.
    pane->findChildren<ToolbarTextButton*>().at(2)->click();
    EXPECT_EQ(service->state().value().countdown.duration, 600);
    EXPECT_EQ(pane->timeText(), "10:00");
    pane->primaryButton()->click();
    EXPECT_TRUE(service->state().value().countdown.isRunning());
    EXPECT_EQ(pane->quickTitles(), (std::vector<QString>{"+1m", "+5m", "+10m", "+25m"}));
    EXPECT_FALSE(pane->showsRuler());
    EXPECT_TRUE(pane->showsReset());
    queue.advance(150);
    QApplication::processEvents();
    ASSERT_TRUE(pane->barProgress());
    EXPECT_NEAR(*pane->barProgress(), 0.25, 1e-9);
    look(view, {600, 190}, "full-countdown-running");
    EXPECT_EQ(pane->primaryButton()->systemImage(), "pause.fill");
}

TEST_F(TimerViewsTest, TheStopwatchShowsTenthsAndItsLapsNewestFirst) {
    service->setMode(TimerMode::stopwatch);
    service->toggleStopwatch();
    queue.advance(12.25);
    service->lap();
    queue.advance(53.12);
    service->lap();
    service->toggleStopwatch();
    ASSERT_NEAR(service->state().value().stopwatch.elapsed(queue.now()), 65.37, 1e-6);

    TimerFullView view(*service);
    look(view, {600, 190}, "full-stopwatch");
    auto* pane = qobject_cast<StopwatchPane*>(view.pane());
    ASSERT_TRUE(pane);
    EXPECT_EQ(view.modeSwitch()->selectedIndex(), 1);
    EXPECT_EQ(pane->timeText(), "1:05.3");
    EXPECT_EQ(pane->lapLines(), (std::vector<QString>{"Lap 2   1:05.3", "Lap 1   0:12.2"}));
    EXPECT_TRUE(pane->lapsVisible());
    EXPECT_FALSE(pane->lapButton()->isEnabled()) << "no laps while stopped";

    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{0, "0:00.0"},     {0.09, "0:00.0"},      {59.99, "0:59.9"},
                 {65.37, "1:05.3"}, {3600.5, "1:00:00.5"}, {-3, "0:00.0"}};
    for (const auto& c : cases) EXPECT_EQ(StopwatchPane::precise(c.seconds), c.text) << c.seconds;
}

TEST_F(TimerViewsTest, ThePomodoroPaneShowsThePhaseAndTheSetsDots) {
    service->setMode(TimerMode::pomodoro);
    TimerFullView view(*service);
    auto* pane = qobject_cast<PomodoroPane*>(view.pane());
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->timeText(), "25:00");
    EXPECT_DOUBLE_EQ(pane->ringProgress(), 0);
    pane->primaryButton()->click();
    queue.advance(750);
    QApplication::processEvents();
    EXPECT_EQ(pane->timeText(), "12:30");
    EXPECT_NEAR(pane->ringProgress(), 0.5, 1e-9);
    const auto dots = pane->dots();
    EXPECT_EQ(dots.size(), 4u);
    EXPECT_EQ(std::count(dots.begin(), dots.end(), true), 0);
    const QImage image = look(view, {600, 190}, "full-pomodoro");
    EXPECT_GT(pixelsNear(image.copy(pane->ringRect().toAlignedRect().translated(pane->mapTo(&view, QPoint()))),
                         PomodoroPane::phaseColor(PomodoroPhase::work)),
              30)
        << "the ring's arc in the work colour";
}

TEST_F(TimerViewsTest, AnEndShowsTheBannerUntilItIsDismissed) {
    TimerFullView view(*service);
    TimerPeekView peek(*service);
    service->setDuration(60);
    service->startCountdown();
    QApplication::processEvents();
    EXPECT_TRUE(peek.isRunning());
    EXPECT_EQ(peek.shownText(), "1:00");
    queue.advance(60.05);
    QApplication::processEvents();
    EXPECT_TRUE(view.showsBanner());
    EXPECT_EQ(view.bannerText(), "Time's up");
    EXPECT_EQ(peek.shownText(), "Time's up");
    look(view, {600, 190}, "full-banner");
    look(peek, {440, 40}, "peek-finished");

    view.dismissBanner();
    QApplication::processEvents();
    EXPECT_FALSE(service->finishedMessage().value());
    EXPECT_FALSE(view.showsBanner());
    EXPECT_FALSE(center.activity(TimerService::kAlertWingID));
    EXPECT_EQ(peek.shownText(), "0:00") << "nothing runs: the stopwatch's time";
}

TEST_F(TimerViewsTest, TheModeSwitchChangesTheStoredModeAndThePane) {
    TimerFullView view(*service);
    auto* modes = view.modeSwitch();
    mouse(*modes, QEvent::MouseButtonPress, modes->segmentRect(2).center().toPoint());
    QApplication::processEvents();
    EXPECT_EQ(service->state().value().mode, TimerMode::pomodoro);
    EXPECT_TRUE(qobject_cast<PomodoroPane*>(view.pane()));
    service->setMode(TimerMode::stopwatch);
    QApplication::processEvents();
    EXPECT_EQ(view.modeSwitch()->selectedIndex(), 1);
    EXPECT_TRUE(qobject_cast<StopwatchPane*>(view.pane()));
}

TEST_F(TimerViewsTest, TheRulerSetsTheLengthByPointerAndByKeys) {
    double seconds = 300;
    RulerSlider ruler([&] { return seconds; }, [&](double value) { seconds = value; });
    look(ruler, {400, 44}, "ruler");

    // A press at the far left never sets less than 15 s; one at the far
    // right the ruler's longest value; a drag follows the pointer.
    mouse(ruler, QEvent::MouseButtonPress, {0, 20});
    EXPECT_EQ(seconds, RulerSlider::minimumSeconds);
    mouse(ruler, QEvent::MouseButtonRelease, {0, 20});
    mouse(ruler, QEvent::MouseButtonPress, {399, 20});
    mouse(ruler, QEvent::MouseButtonRelease, {399, 20});
    EXPECT_EQ(seconds, ruler.secondsAt(399));
    EXPECT_GT(seconds, 3600);
    mouse(ruler, QEvent::MouseButtonPress, {100, 20});
    mouse(ruler, QEvent::MouseMove, {200, 20});
    EXPECT_EQ(seconds, ruler.secondsAt(200));
    EXPECT_GT(ruler.secondsAt(200), ruler.secondsAt(100));

    // Keys step by a minute from a snapped value and stop at 15 s.
    seconds = 300;
    key(ruler, Qt::Key_Up);
    EXPECT_EQ(seconds, 360);
    key(ruler, Qt::Key_Left);
    key(ruler, Qt::Key_Down);
    EXPECT_EQ(seconds, 240);
    seconds = 30;
    ruler.decrement();
    EXPECT_EQ(seconds, RulerSlider::minimumSeconds);
}

TEST_F(TimerViewsTest, TheRulerIsOneAdjustableDurationForAssistiveTechnology) {
    double seconds = 300;
    RulerSlider ruler([&] { return seconds; }, [&](double value) { seconds = value; });
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&ruler);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Slider);
    EXPECT_EQ(element->text(QAccessible::Name), "Duration");
    EXPECT_EQ(element->childCount(), 0);
    ASSERT_NE(element->actionInterface(), nullptr);

    // The value is the clock text; the actions step a minute, never below 15 s.
    const struct {
        double from;
        const char* action;
        const char* before;
        double after;
    } cases[] = {
        {300, "increase", "5:00", 360}, {300, "decrease", "5:00", 240}, {15, "increase", "0:15", 75},
        {15, "decrease", "0:15", 15},   {30, "decrease", "0:30", 15},   {3540, "increase", "59:00", 3600},
    };
    for (const auto& c : cases) {
        seconds = c.from;
        EXPECT_EQ(element->text(QAccessible::Value), c.before);
        element->actionInterface()->doAction(std::string(c.action) == "increase"
                                                 ? QAccessibleActionInterface::increaseAction()
                                                 : QAccessibleActionInterface::decreaseAction());
        EXPECT_EQ(seconds, c.after) << c.from << " " << c.action;
    }
}

TEST_F(TimerViewsTest, TheAlertBellSwingsWhenItComesOnScreenThenRests) {
    TimerAlertWing bell;
    EXPECT_FALSE(bell.isSwinging());
    look(bell, {24, 24}, "alert-bell");
    EXPECT_TRUE(bell.isSwinging());
    QElapsedTimer waited;
    waited.start();
    while (bell.isSwinging() && waited.elapsed() < TimerAlertWing::swings * TimerAlertWing::swingMilliseconds * 4)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(bell.isSwinging());
    EXPECT_DOUBLE_EQ(bell.scale(), 0.9);
    EXPECT_DOUBLE_EQ(bell.rotation(), -12);
}

}  // namespace

// Every pane in every state, at every size of the island, with the section
// buttons beside it and as the tab row inside it. A pane too short for its
// three rows puts its round buttons beside the time, the ring shrinks, and
// where even that leaves too little room the mode switch (and with the
// "Time's up" banner the quick buttons) give way.
TEST_F(TimerViewsTest, GalleryEveryPaneFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    TimerSectionViews::registerViews(registry, *service);
    SectionGallery gallery({registry, center, queue, settings, [this] { queue.runDue(); }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("timer", name); };

    shoot("timer-idle");
    service->startCountdown();
    queue.advance(125);
    shoot("timer-running");
    queue.advance(300);
    ASSERT_TRUE(service->finishedMessage().value());
    shoot("timer-times-up");

    service->setFinishedMessage(std::nullopt);
    service->setMode(TimerMode::stopwatch);
    service->toggleStopwatch();
    queue.advance(12.3);
    shoot("timer-stopwatch");
    for (int lap = 0; lap < 6; ++lap) {
        queue.advance(61.3);
        service->lap();
    }
    shoot("timer-stopwatch-laps");

    service->setMode(TimerMode::pomodoro);
    service->togglePomodoro();
    queue.advance(400);
    shoot("timer-pomodoro");
}
