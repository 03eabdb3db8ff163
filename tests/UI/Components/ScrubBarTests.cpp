#include "UI/Components/ScrubBar.h"

#include "UI/Components/BloomBar.h"
#include "UI/DesignTokens.h"
#include "tests/UI/RenderSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const QColor kTint = QColor::fromRgbF(1.0f, 0.72f, 0.30f);

class ScrubBarTest : public ::testing::Test {
protected:
    ScrubBarTest() {
        bar.resize(200, ScrubBar::controlHeight);
        bar.setTint(kTint);
        bar.onSeek = [this](double f) {
            events.push_back("seek " + number(f) + (bar.dragFraction() ? " (dragging)" : ""));
        };
        bar.onScrub = [this](std::optional<double> f) {
            events.push_back(f ? "scrub " + number(*f) : std::string(bar.dragFraction() ? "end (dragging)" : "end"));
        };
    }

    static std::string number(double f) { return QString::number(f).toStdString(); }

    void mouse(QEvent::Type type, double x, Qt::MouseButtons buttons) {
        const QPointF local(x, 6);
        QMouseEvent event(type, local, bar.mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
    }
    void press(double x) { mouse(QEvent::MouseButtonPress, x, Qt::LeftButton); }
    void move(double x) { mouse(QEvent::MouseMove, x, Qt::LeftButton); }
    void release(double x) { mouse(QEvent::MouseButtonRelease, x, Qt::NoButton); }

    ScrubBar bar;
    std::vector<std::string> events;
};

TEST_F(ScrubBarTest, ADragScrubsThenSeeksBeforeTheScrubIsCleared) {
    bar.setProgress(0.2);
    press(100);
    move(150);
    move(260);  // past the right end
    EXPECT_EQ(bar.shownFraction(), 1.0);
    release(270);
    EXPECT_EQ(events, (std::vector<std::string>{"scrub 0.5", "scrub 0.75", "scrub 1", "seek 1 (dragging)", "end"}));
    EXPECT_FALSE(bar.dragFraction());
    EXPECT_EQ(bar.shownFraction(), 0.2);

    events.clear();
    press(-30);  // a click left of the bar, without moving
    release(-30);
    EXPECT_EQ(events, (std::vector<std::string>{"scrub 0", "seek 0 (dragging)", "end"}));

    // Without a preview callback a drag still ends in exactly one seek.
    events.clear();
    bar.onScrub = nullptr;
    press(50);
    move(60);
    release(60);
    EXPECT_EQ(events, (std::vector<std::string>{"seek 0.3 (dragging)"}));
}

TEST_F(ScrubBarTest, WhileDraggingTheCallersProgressDoesNotMoveTheBar) {
    bar.setProgress(0.1);
    press(40);
    bar.setProgress(0.9);
    EXPECT_EQ(bar.shownFraction(), 0.2);
    EXPECT_EQ(bar.thickness(), ScrubBar::activeThickness);
    release(40);
    EXPECT_EQ(bar.shownFraction(), 0.9);
    EXPECT_EQ(bar.thickness(), ScrubBar::restingThickness);
}

TEST_F(ScrubBarTest, ADisabledBarIgnoresEverythingAndStaysThin) {
    bar.setProgress(0.5);
    bar.setSeekEnabled(false);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&bar, &enter);
    EXPECT_TRUE(bar.isHovering());
    press(20);
    move(80);
    release(80);
    bar.accessibilityIncrement();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(bar.thickness(), ScrubBar::restingThickness);

    bar.setSeekEnabled(true);
    EXPECT_EQ(bar.thickness(), ScrubBar::activeThickness);  // the pointer is still over it
}

TEST_F(ScrubBarTest, AccessibilityReadsTheWholePercentAndStepsFivePercent) {
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Slider);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Playback position"));
    EXPECT_EQ(element->childCount(), 0);

    const struct {
        std::optional<double> progress;
        const char* value;
    } cases[] = {{0.999, "99%"}, {1.0, "100%"}, {0.42, "42%"}, {0.0, "0%"}, {std::nullopt, ""}, {NAN, ""}};
    for (const auto& c : cases) {
        bar.setProgress(c.progress);
        EXPECT_EQ(element->text(QAccessible::Value), QString::fromUtf8(c.value));
    }

    bar.setProgress(0.98);
    element->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    bar.setProgress(0.02);
    element->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    bar.setProgress(std::nullopt);
    bar.accessibilityIncrement();  // nothing to step from
    EXPECT_EQ(events, (std::vector<std::string>{"seek 1", "seek 0"}));
}

TEST_F(ScrubBarTest, PlainLookShowsThePlayedPartOnlyWithAPosition) {
    const auto playedAtStart = [this] { return RenderSupport::at(RenderSupport::render(bar, Qt::black, 2), 1.5, 6); };
    bar.setProgress(std::nullopt);
    EXPECT_LT(playedAtStart().redF(), 0.2);  // the dim track only
    bar.setProgress(0.0);  // a round dot even at 0
    EXPECT_GT(playedAtStart().redF(), 0.8);
    bar.setProgress(std::nullopt);
    press(120);
    EXPECT_GT(playedAtStart().redF(), 0.8);  // the drag shows the part
    const QImage dragging = RenderSupport::render(bar, Qt::black, 2);
    EXPECT_GT(RenderSupport::at(dragging, 110, 6).redF(), 0.8);
    release(120);
}

TEST_F(ScrubBarTest, TheThicknessGrowsUnderThePointerWithAShortEase) {
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&bar, &enter);
    EXPECT_EQ(bar.thickness(), ScrubBar::activeThickness);
    auto* animation = bar.findChild<QVariantAnimation*>(QStringLiteral("scrubThickness"));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 120);
    EXPECT_EQ(animation->endValue().toDouble(), ScrubBar::activeThickness);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    EXPECT_EQ(bar.thickness(), ScrubBar::restingThickness);
}

TEST(ScrubBarBloomTest, TheBloomCanvasReachesBeyondTheBarInsideItsParent) {
    QWidget host;
    host.resize(280, 80);
    ScrubBar* bar = new ScrubBar(&host);
    bar->setGeometry(20, 34, 240, ScrubBar::controlHeight);
    bar->setTint(kTint);
    bar->setProgress(0.8);
    bar->setBloomSeed(42);
    bar->setBloomUpAtEnds(12);
    host.show();

    auto* canvas = host.findChild<BloomBar*>(QStringLiteral("scrubBloom"));
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->geometry(), QRect(20, 34 - 16, 240, BloomBar::canvasHeight));
    EXPECT_DOUBLE_EQ(canvas->fraction(), 0.8);
    EXPECT_EQ(canvas->seed(), 42u);
    EXPECT_EQ(bar->height(), ScrubBar::controlHeight);

    const QImage image = RenderSupport::render(host, Qt::black, 2);
    RenderSupport::save(image, "scrub-bloom");
    int inkAbove = 0;  // blossoms above the 12-point box
    for (double y = 18; y < 33; y += 0.5)
        for (double x = 20; x < 260; x += 0.5) inkAbove += RenderSupport::at(image, x, y) != QColor(Qt::black);
    EXPECT_GT(inkAbove, 50);

    // Moved with the bar; plain again without a seed.
    bar->move(20, 50);
    EXPECT_EQ(canvas->y(), 50 - 16);
    bar->setBloomSeed(std::nullopt);
    EXPECT_EQ(host.findChild<BloomBar*>(QStringLiteral("scrubBloom")), nullptr);
}

TEST(ScrubBarBloomTest, Pictures) {
    QWidget host;
    host.setAutoFillBackground(true);
    host.resize(300, 120);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    host.setPalette(palette);
    const std::pair<std::optional<uint64_t>, std::optional<double>> looks[] = {
        {std::nullopt, 0.35}, {std::nullopt, std::nullopt}, {7, 0.6}};
    std::vector<ScrubBar*> bars;
    int y = 20;
    for (const auto& [seed, progress] : looks) {
        auto* bar = new ScrubBar(&host);
        bar->setGeometry(20, y, 260, ScrubBar::controlHeight);
        bar->setTint(kTint);
        bar->setProgress(progress);
        bar->setBloomSeed(seed);
        y += 34;
    }
    host.show();
    RenderSupport::save(RenderSupport::render(host, Qt::black, 2), "scrub-bars");
}

}  // namespace
