#include "IslandCore/Island/OutlineMorph.h"
#include "IslandCore/Island/SilhouettePath.h"
#include "IslandCore/Island/SpringStepper.h"
#include "IslandCore/Island/TimingCurve.h"
#include "IslandCore/Island/TrimTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The design tokens' outline spring: response 0.35 s, damping fraction 0.8.
const SpringStepper::Spring kIslandSpring{322.27279677026473, 28.72313283282097};
const Date kStart = Date::fromSecondsSince1970(1000);

}  // namespace

TEST(SpringStepper, islandSpringOvershootsSlightlyThenStaysWithinTolerance) {
    const auto fromTokens = SpringStepper::Spring::fromResponse(0.35, 0.8);
    EXPECT_DOUBLE_EQ(fromTokens.stiffness, kIslandSpring.stiffness);
    EXPECT_NEAR(fromTokens.damping, kIslandSpring.damping, 1e-9);

    const double settle = SpringStepper::settlingDuration(kIslandSpring);
    EXPECT_GT(settle, 0.4);
    EXPECT_LT(settle, 0.7);

    EXPECT_EQ(SpringStepper::fraction(kIslandSpring, 0), 0);
    EXPECT_EQ(SpringStepper::fraction(kIslandSpring, -1), 0);
    double peak = 0;
    for (double t = 0; t < settle; t += 0.001) peak = std::max(peak, SpringStepper::fraction(kIslandSpring, t));
    // Damping 0.8 overshoots by e^(-πζ/√(1-ζ²)) ≈ 1.5 %.
    EXPECT_NEAR(peak, 1.0152, 0.001);
    for (double t = settle; t < settle + 3; t += 0.001)
        ASSERT_LE(std::abs(1 - SpringStepper::fraction(kIslandSpring, t)), SpringStepper::settleTolerance) << t;
}

TEST(SpringStepper, springsThatDoNotOscillateNeverOvershootAndStillSettle) {
    const double stiffness = 322.27;
    const struct {
        const char* name;
        double damping;
    } cases[] = {{"critically damped", 2 * std::sqrt(stiffness)}, {"over-damped", 5 * std::sqrt(stiffness)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SpringStepper::Spring spring{stiffness, c.damping};
        const double settle = SpringStepper::settlingDuration(spring);
        double previous = 0;
        for (double t = 0; t < settle; t += 0.001) {
            const double f = SpringStepper::fraction(spring, t);
            ASSERT_GE(f, previous - 1e-12) << t;
            ASSERT_LE(f, 1.0) << t;
            previous = f;
        }
        EXPECT_NEAR(SpringStepper::fraction(spring, settle), 1, SpringStepper::settleTolerance * 1.0001);
        EXPECT_GT(1 - SpringStepper::fraction(spring, settle * 0.9), SpringStepper::settleTolerance);
    }
}

TEST(SpringStepper, unusableSpringsJumpToTheTarget) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const SpringStepper::Spring& spring : {SpringStepper::Spring{0, 10}, SpringStepper::Spring{-5, 10},
                                                SpringStepper::Spring{nan, 10}, SpringStepper::Spring{100, inf}}) {
        EXPECT_EQ(SpringStepper::fraction(spring, 0.01), 1);
        EXPECT_EQ(SpringStepper::settlingDuration(spring), 0);
    }
    EXPECT_EQ(SpringStepper::fraction(kIslandSpring, nan), 0);
    EXPECT_EQ(SpringStepper::fraction(kIslandSpring, inf), 1);
}

TEST(TimingCurve, curvesKeepTheirShape) {
    const TimingCurve easeInOut = TimingCurve::easeInEaseOut();
    EXPECT_NEAR(easeInOut.value(0.5), 0.5, 1e-6);
    for (double t : {0.1, 0.25, 0.4}) EXPECT_NEAR(easeInOut.value(t) + easeInOut.value(1 - t), 1, 1e-6) << t;
    EXPECT_LT(easeInOut.value(0.1), 0.1);  // slow start

    const TimingCurve easeOut = TimingCurve::easeOut();
    EXPECT_GT(easeOut.value(0.1), 0.1);  // fast start
    EXPECT_GT(easeOut.value(0.5), 0.5);
    double previous = 0;
    for (double t = 0; t <= 1; t += 0.01) {
        ASSERT_GE(easeOut.value(t), previous);
        previous = easeOut.value(t);
    }

    for (double t : {0.0, 0.3, 0.77, 1.0}) EXPECT_NEAR(TimingCurve::linear().value(t), t, 1e-9);
    EXPECT_EQ(easeOut.value(-1), 0);
    EXPECT_EQ(easeOut.value(std::nan("")), 0);
    EXPECT_EQ(easeOut.value(2), 1);
    EXPECT_EQ(easeOut.valueAt(0.1, 0.2, 0.5), 0);
    EXPECT_EQ(easeOut.valueAt(0.7, 0.2, 0.5), 1);
    EXPECT_EQ(easeOut.valueAt(0.3, 0.2, 0), 1);
}

TEST(SilhouettePath, halfwayBetweenTwoOutlinesIsTheOutlineOfTheMeanShape) {
    // Radii small enough that no clamping happens, so every point is linear in the inputs.
    const Path compact = SilhouettePath::make(Rect(282, 340, 160, 20), 6, 10, false);
    const Path open = SilhouettePath::make(Rect(142, 236, 440, 124), 14, 26, false);
    const Path mean = SilhouettePath::make(Rect(212, 288, 300, 72), 10, 18, false);
    const auto halfway = SilhouettePath::interpolate(compact, open, 0.5);
    ASSERT_TRUE(halfway);
    ASSERT_EQ(halfway->elements.size(), mean.elements.size());
    for (size_t i = 0; i < mean.elements.size(); ++i)
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(halfway->elements[i].points[k].x, mean.elements[i].points[k].x, 1e-9) << i;
            EXPECT_NEAR(halfway->elements[i].points[k].y, mean.elements[i].points[k].y, 1e-9) << i;
        }
    EXPECT_EQ(SilhouettePath::interpolate(compact, open, 0), compact);
    EXPECT_EQ(SilhouettePath::interpolate(compact, open, 1), open);
}

TEST(SilhouettePath, outlinesOfDifferentStructureDoNotInterpolate) {
    const Path outline = SilhouettePath::make(Rect(0, 0, 100, 20), 6, 10, false);
    Path square;
    square.moveTo({0, 0});
    square.lineTo({10, 0});
    square.lineTo({10, 10});
    square.closeSubpath();
    Path reordered = outline;
    std::swap(reordered.elements[1], reordered.elements[2]);

    EXPECT_FALSE(SilhouettePath::sameStructure(outline, square));
    EXPECT_FALSE(SilhouettePath::interpolate(outline, square, 0.5));
    EXPECT_FALSE(SilhouettePath::interpolate(outline, reordered, 0.5));
    EXPECT_FALSE(SilhouettePath::interpolate(outline, Path{}, 0.5));
    EXPECT_TRUE(SilhouettePath::interpolate(Path{}, Path{}, 0.5));
}

TEST(OutlineMorph, springMorphRunsFromTheStartPathToTheTargetAndRests) {
    const Path from = SilhouettePath::make(Rect(282, 340, 160, 20), 1000, 1000, true);
    const Path to = SilhouettePath::make(Rect(142, 236, 440, 124), 20, 26, true);
    const auto morph = OutlineMorph::spring(from, to, kStart, kIslandSpring);
    ASSERT_TRUE(morph);
    EXPECT_DOUBLE_EQ(morph->duration(), SpringStepper::settlingDuration(kIslandSpring));

    EXPECT_EQ(morph->pathAt(kStart), from);
    EXPECT_FALSE(morph->isFinished(kStart.adding(morph->duration() - 0.001)));
    const Path midway = morph->pathAt(kStart.adding(0.1));
    EXPECT_NE(midway, from);
    EXPECT_NE(midway, to);
    EXPECT_TRUE(morph->isFinished(kStart.adding(morph->duration())));
    EXPECT_EQ(morph->pathAt(kStart.adding(morph->duration())), to);
    EXPECT_EQ(morph->pathAt(kStart.adding(60)), to);
}

TEST(OutlineMorph, reducedMotionEasesOverAShortTime) {
    const Path from = SilhouettePath::make(Rect(0, 0, 100, 20), 6, 10, false);
    const Path to = SilhouettePath::make(Rect(0, 0, 300, 120), 6, 10, false);
    const auto morph = OutlineMorph::eased(from, to, kStart);
    ASSERT_TRUE(morph);
    EXPECT_DOUBLE_EQ(morph->duration(), 0.15);
    EXPECT_NEAR(morph->fraction(kStart.adding(0.075)), 0.5, 1e-6);
    EXPECT_EQ(morph->pathAt(kStart.adding(0.075)),
              SilhouettePath::interpolate(from, to, morph->fraction(kStart.adding(0.075))));
    EXPECT_TRUE(morph->isFinished(kStart.adding(0.15)));
}

TEST(OutlineMorph, pathsOfDifferentStructureGiveNoMorph) {
    const Path outline = SilhouettePath::make(Rect(0, 0, 100, 20), 6, 10, false);
    EXPECT_FALSE(OutlineMorph::spring(outline, Path{}, kStart, kIslandSpring));
    EXPECT_FALSE(OutlineMorph::eased(Path{}, outline, kStart));
}

TEST(TrimTimeline, vineGrowsThenTheBloomLayersFadeInOneAfterAnother) {
    const double delay = 0.18;
    struct Case {
        double elapsed;
        double grow;  // negative: strictly between 0 and 1
        double first;  // leaves
        double last;  // sparkles
    };
    const Case cases[] = {
        {0.0, 0, 0, 0},    {0.17, 0, 0, 0},  {0.18, 0, 0, 0},   {0.43, -1, -1, 0}, {0.53, -1, 0.5, 0},
        {0.58, -1, -1, 0}, {0.68, 1, 1, -1}, {0.73, 1, 1, 0.5}, {0.88, 1, 1, 1},   {5, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        const auto check = [](double actual, double expected) {
            if (expected < 0) {
                EXPECT_GT(actual, 0);
                EXPECT_LT(actual, 1);
            } else {
                EXPECT_NEAR(actual, expected, 1e-6);
            }
        };
        check(TrimTimeline::grow(c.elapsed, delay), c.grow);
        check(TrimTimeline::bloom(0, c.elapsed, delay), c.first);
        check(TrimTimeline::bloom(5, c.elapsed, delay), c.last);
    }
    // Ease-out: more than half drawn at half time.
    EXPECT_GT(TrimTimeline::grow(0.43, delay), 0.5);
    EXPECT_DOUBLE_EQ(TrimTimeline::end(delay), 0.88);
}

TEST(TrimTimeline, strokeEndCutsTheDrawingAtAFractionOfItsTotalLength) {
    // Two polylines of length 10 and 30, and one single point that has no length.
    const std::vector<std::vector<Point>> lines = {{{0, 0}, {10, 0}}, {{5, 5}}, {{0, 10}, {0, 20}, {20, 20}}};
    using Lines = std::vector<std::vector<Point>>;
    EXPECT_EQ(TrimTimeline::strokeEnd(lines, 0), Lines{});
    EXPECT_EQ(TrimTimeline::strokeEnd(lines, 0.125), (Lines{{{0, 0}, {5, 0}}}));
    EXPECT_EQ(TrimTimeline::strokeEnd(lines, 0.25), (Lines{{{0, 0}, {10, 0}}}));
    EXPECT_EQ(TrimTimeline::strokeEnd(lines, 0.5), (Lines{{{0, 0}, {10, 0}}, {{0, 10}, {0, 20}}}));
    EXPECT_EQ(TrimTimeline::strokeEnd(lines, 0.75), (Lines{{{0, 0}, {10, 0}}, {{0, 10}, {0, 20}, {10, 20}}}));
    EXPECT_EQ(TrimTimeline::strokeEnd(lines, 1), lines);
    EXPECT_EQ(TrimTimeline::strokeEnd({{{1, 1}}}, 0.5), Lines{});
    EXPECT_EQ(TrimTimeline::strokeEnd(lines, std::nan("")), Lines{});
}
