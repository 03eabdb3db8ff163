#include "UI/Components/EqualizerBars.h"

#include "Services/Music/LiveEqualizer.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

using Scales = std::vector<double>;

class EqualizerBarsTest : public ::testing::Test {
protected:
    EqualizerBarsTest() { bars.resize(16, 12); }

    void seek(double seconds) {
        bars.findChild<QVariantAnimation*>(QStringLiteral("equalizerPulse"))->setCurrentTime(int(seconds * 1000));
    }

    LiveEqualizer live;
    EqualizerBars bars{4, &live};
};

TEST_F(EqualizerBarsTest, NewBarsStandFullUntilTheyFirstPulse) {
    EXPECT_EQ(bars.scales(), Scales(4, 1.0));
    bars.setAnimating(false);
    EXPECT_EQ(bars.scales(), Scales(4, 1.0));
    EXPECT_FALSE(bars.isPulsing());

    bars.setAnimating(true);
    EXPECT_TRUE(bars.isPulsing());
    seek(0.3);
    const Scales moving = bars.scales();
    EXPECT_NE(moving[0], moving[1]);  // out of step
    for (const double s : moving) {
        EXPECT_GE(s, 0.22);
        EXPECT_LE(s, 1.0);
    }
    bars.setAnimating(false);
    EXPECT_FALSE(bars.isPulsing());
    EXPECT_EQ(bars.scales(), Scales(4, 0.22));
}

TEST_F(EqualizerBarsTest, ReducedMotionKeepsThemStill) {
    bars.setReduceMotion(true);
    bars.setAnimating(true);
    EXPECT_FALSE(bars.isPulsing());
    bars.setReduceMotion(false);
    EXPECT_TRUE(bars.isPulsing());
}

TEST_F(EqualizerBarsTest, LiveLevelsOwnTheBarsUntilTheyEnd) {
    bars.setAnimating(true);
    live.levels.set(std::vector<float>{0.5f, 1.0f});
    EXPECT_FALSE(bars.isPulsing());
    EXPECT_EQ(bars.scales(), (Scales{0.61, 1.0, 0.22, 0.22}));
    live.levels.set(std::nullopt);
    EXPECT_TRUE(bars.isPulsing());

    // Not animating: the bars keep the last live heights when capture ends.
    bars.setAnimating(false);
    bars.setLevels(std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f});
    bars.setLevels(std::nullopt);
    EXPECT_FALSE(bars.isPulsing());
    EXPECT_EQ(bars.scales(), (Scales{0.22, 0.22, 1.0, 1.0}));
}

TEST_F(EqualizerBarsTest, LiveLevelsRepaintOnlyWhenABarVisiblyMoves) {
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } paints;
    bars.show();
    live.levels.set(std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f});
    QApplication::processEvents();
    bars.installEventFilter(&paints);

    // The painter places edges on a grid of 1/64 of a device pixel; `small` moves a bar by half a step.
    const double pixels = 12 * bars.devicePixelRatioF();
    const float small = float(0.5 / (64 * pixels * (1 - 0.22)));
    struct Step {
        const char* name;
        std::vector<float> levels;
        int paints;
    };
    const Step steps[] = {
        {"the same levels", {0.5f, 0.5f, 0.5f, 0.5f}, 0},
        {"under a grid step", {0.5f + small, 0.5f, 0.5f - small, 0.5f}, 0},
        {"creeping on, still under a step from what is drawn", {0.5f + 1.5f * small, 0.5f, 0.5f, 0.5f}, 0},
        {"two steps", {0.5f, 0.5f + 4 * small, 0.5f, 0.5f}, 1},
        {"a bar falls to rest", {0.5f, 0.5f + 4 * small, 0.5f, 0.0f}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        paints.count = 0;
        live.levels.set(step.levels);
        QApplication::processEvents();
        EXPECT_EQ(paints.count, step.paints);
    }
    EXPECT_EQ(bars.scales()[3], 0.22);

    // Slow creep: each tick under a step, together more; the bars follow what they drew.
    paints.count = 0;
    std::vector<float> levels{0.5f, 0.5f + 4 * small, 0.5f, 0.0f};
    for (int tick = 0; tick < 8; ++tick) {
        levels[0] += small / 2;
        live.levels.set(levels);
        QApplication::processEvents();
    }
    EXPECT_GE(paints.count, 1);
    EXPECT_LE(paints.count, 4);
}

TEST_F(EqualizerBarsTest, BarsAreSpacedByTheGapAndGrowFromTheBottom) {
    bars.setColor(QColor(255, 45, 85));
    bars.setLevels(std::vector<float>{1.0f, 0.0f, 0.5f, 1.0f});
    const QImage image = RenderSupport::render(bars, Qt::black, 8);
    RenderSupport::save(image, "equalizer-live");
    // Bar 0 spans 0 ... 2.56; the gap 2.56 ... 4.48 is empty.
    EXPECT_GT(RenderSupport::at(image, 1.28, 1).redF(), 0.8);  // full height reaches the top
    EXPECT_LT(RenderSupport::at(image, 3.5, 6).redF(), 0.1);  // gap
    EXPECT_LT(RenderSupport::at(image, 5.76, 6).redF(), 0.1);  // bar 1 rests: nothing at mid height
    EXPECT_GT(RenderSupport::at(image, 5.76, 11).redF(), 0.8);  // … but its foot is there
}

TEST_F(EqualizerBarsTest, Pictures) {
    EqualizerBars wide(5);
    wide.resize(30, 20);
    wide.setColor(QColor(255, 45, 85));
    wide.setAnimating(true);
    wide.findChild<QVariantAnimation*>(QStringLiteral("equalizerPulse"))->setCurrentTime(700);
    RenderSupport::save(RenderSupport::render(wide, Qt::black, 6), "equalizer-pulse");
}

}  // namespace
