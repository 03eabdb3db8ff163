#include "UI/Components/EqualizerBars.h"

#include "Services/Music/LiveEqualizer.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScreen>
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

// Bars on a black body inside a fading content view, in a see-through window
// as the island's: what a repaint of the bars alone puts on screen.
class BarsOnTheIslandTest : public ::testing::Test {
protected:
    struct Body : QWidget {
        using QWidget::QWidget;
        int paints = 0;
        void paintEvent(QPaintEvent*) override {
            ++paints;
            QPainter(this).fillRect(rect(), Qt::black);
        }
    };

    BarsOnTheIslandTest() {
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(60, 30);
        body->setGeometry(window.rect());
        content->setGeometry(window.rect());
        content->setGraphicsEffect(fade);
        fade->setEnabled(false);
        bars->setGeometry(20, 8, 16, 14);
        bars->setColor(Qt::white);
        bars->setBackdrop(QColor(Qt::black));
        bars->setLevels(std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f});
        window.show();
        QApplication::processEvents();
    }

    // The window as the screen has it after the bars took `levels`.
    QImage after(std::vector<float> levels) {
        body->paints = 0;
        bars->setLevels(std::move(levels));
        QApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage();
    }

    QWidget window;
    Body* body = new Body(&window);
    QWidget* content = new QWidget(body);
    QGraphicsOpacityEffect* fade = new QGraphicsOpacityEffect(content);
    EqualizerBars* bars = new EqualizerBars(4, nullptr, content);
};

TEST_F(BarsOnTheIslandTest, ABackdropSparesTheBodyUnlessAFadeDrawsTheBars) {
    // Bar 0 spans x 20 ... 22.56; its top is at y 8 when full, at y 19 or below at rest.
    const QPoint top(21, 9);
    QImage image = after({0.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(bars->isOpaque());
    EXPECT_EQ(body->paints, 0);
    EXPECT_EQ(image.pixelColor(top), QColor(Qt::black));

    // Fading, the bars are drawn through the effect over a fresh body:
    // a bar that falls leaves nothing behind, a bar that stays is half white.
    fade->setOpacity(0.5);
    fade->setEnabled(true);
    EXPECT_FALSE(bars->isOpaque());
    after({1.0f, 1.0f, 1.0f, 1.0f});
    image = after({0.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(image.pixelColor(top), QColor(Qt::black));
    EXPECT_NEAR(image.pixelColor(25, 9).red(), 128, 2);  // bar 1 at half opacity, not blended twice

    fade->setEnabled(false);
    EXPECT_TRUE(bars->isOpaque());
    bars->setBackdrop(std::nullopt);
    EXPECT_FALSE(bars->isOpaque());
    after({1.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_GT(body->paints, 0);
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
