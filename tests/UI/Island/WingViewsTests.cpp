#include "Island/WingViews.h"

#include "IslandCore/Foundation/MarqueeSupport.h"
#include "Services/Island/WingMetrics.h"
#include "UI/Components/MarqueeText.h"
#include "UI/DesignTokens.h"

#include "tests/UI/Gallery/ViewFit.h"
#include "tests/UI/RenderSupport.h"

#include <QImage>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using RenderSupport::maxAlphaInColumns;
using RenderSupport::render;

// Leftmost and rightmost columns with ink, or {-1, -1}.
std::pair<int, int> inkColumns(const QImage& image) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 40) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

const QColor kAmber = DesignTokens::Palette::accent;

}  // namespace

TEST(WingText, aTextThatFitsStandsStillInTheMiddle) {
    WingText wing(QStringLiteral("12:04"), Qt::white);
    wing.resize(80, 32);
    wing.show();
    EXPECT_FALSE(wing.isMarquee());
    const auto [first, last] = inkColumns(render(wing));
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2.0, 40, 1.5);
}

// At rest (before each pass, or while the marquee may not move) a text that
// does not fit ends in "…" inside the slot; moving, it scrolls under the
// slot's faded edges.
TEST(WingText, aLongTextEndsInAnEllipsisAtRestAndScrollsFadingAtBothEnds) {
    const QString text = QStringLiteral("Copied 12 files to Documents");
    WingText wing(text, Qt::white);
    wing.resize(80, 32);
    wing.show();
    ASSERT_TRUE(wing.isMarquee());
    EXPECT_TRUE(wing.marquee().isScrolling());
    EXPECT_EQ(wing.marquee().geometry().left(), 8);
    EXPECT_EQ(wing.marquee().width(), 64);
    EXPECT_EQ(wing.marquee().speed(), 24);
    EXPECT_EQ(wing.marquee().gap(), 24);

    const auto drawn = [&] {
        QStringList texts;
        for (const ViewFit::PaintedText& painted : ViewFit::paintedTexts(wing)) {
            texts << painted.text;
            EXPECT_GE(painted.ink.left(), 8 - 0.5) << painted.text.toStdString();
            if (painted.text.endsWith(QChar(0x2026))) {
                EXPECT_LE(painted.ink.right(), 72 + 0.5);
            }
        }
        return texts;
    };
    ASSERT_TRUE(wing.isElided());
    const QStringList atRest = drawn();
    ASSERT_EQ(atRest.size(), 1);
    EXPECT_TRUE(atRest[0].endsWith(QChar(0x2026))) << atRest[0].toStdString();
    EXPECT_TRUE(text.startsWith(atRest[0].chopped(1))) << atRest[0].toStdString();
    // Nothing is drawn in the 8-point margins.
    const QImage still = render(wing);
    EXPECT_EQ(maxAlphaInColumns(still, 0, 7), 0);
    EXPECT_EQ(maxAlphaInColumns(still, 73, 80), 0);

    // Half a second into the move after the pause the row has left its place.
    auto* loop = wing.marquee().findChild<QVariantAnimation*>(QStringLiteral("marqueeLoop"));
    ASSERT_NE(loop, nullptr);
    loop->setCurrentTime(int(MarqueeSupport::pauseSeconds * 1000) + 500);
    ASSERT_LT(wing.marquee().offset(), 0);
    EXPECT_FALSE(wing.isElided());
    for (const QString& moving : drawn()) EXPECT_EQ(moving, text);
    const QImage image = render(wing);
    const int left = maxAlphaInColumns(image, 8, 9);
    const int right = maxAlphaInColumns(image, 71, 72);
    const int middle = maxAlphaInColumns(image, 30, 50);
    EXPECT_GT(middle, 250);
    EXPECT_LT(left, 225);
    EXPECT_LT(right, 240);
    EXPECT_EQ(maxAlphaInColumns(image, 0, 7), 0);
    EXPECT_EQ(maxAlphaInColumns(image, 73, 80), 0);

    // Back at rest for the next pass, shortened again.
    loop->setCurrentTime(0);
    EXPECT_TRUE(wing.isElided());
    // Wider, the same text fits and stands still.
    wing.resize(400, 32);
    EXPECT_FALSE(wing.isMarquee());
    EXPECT_FALSE(wing.isElided());
}

TEST(WingText, postersWingWidthsUseTheWingFont) {
    const auto previous = WingMetrics::setTextMeasure(WingText::textWidth);
    EXPECT_EQ(WingMetrics::wingWidth("", 40, 30), 30);
    EXPECT_EQ(WingMetrics::wingWidth("", 0, 100), 20);
    const double width = WingText::textWidth("12:04");
    EXPECT_GT(width, 20);
    EXPECT_EQ(WingMetrics::wingWidth("12:04", 0, 200), std::ceil(width + 20));
    // The width a poster asks for is enough for the text to stand still.
    WingText wing(QStringLiteral("Downloading 3 files"), Qt::white);
    wing.resize(int(WingMetrics::wingWidth("Downloading 3 files", 0, 400)), 32);
    EXPECT_FALSE(wing.isMarquee());
    WingMetrics::setTextMeasure(previous);
}

TEST(WingRing, drawsTheTrackAndTheArcFromTheTopClockwise) {
    struct Case {
        const char* name;
        std::optional<double> progress;
        bool top, right, bottom, left;  // where the arc (tint colour) is
    };
    const Case cases[] = {
        {"no progress: the track only", std::nullopt, false, false, false, false},
        {"a quarter", 0.25, true, true, false, false},
        {"over half", 0.6, true, true, true, false},
        {"beyond full is full", 7, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WingRing ring(c.progress, kAmber, std::nullopt);
        ring.resize(40, 40);
        const QImage image = render(ring);
        // The ring is 18 across, its line inside: points on the line 7.75 from the centre (20, 20).
        const auto isArc = [&](int x, int y) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            return pixel.alpha() > 200 && pixel.green() < 230;
        };
        const auto isTrack = [&](int x, int y) {
            const int alpha = qAlpha(image.pixel(x, y));
            return alpha > 15 && alpha < 80;
        };
        const std::pair<int, int> points[] = {{20, 12}, {27, 20}, {20, 27}, {12, 20}};
        const bool expected[] = {c.top, c.right, c.bottom, c.left};
        for (int i = 0; i < 4; ++i) {
            const auto [x, y] = points[i];
            if (expected[i])
                EXPECT_TRUE(isArc(x, y)) << i;
            else
                EXPECT_TRUE(isTrack(x, y)) << i;
        }
        EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0);  // no symbol
        // Nothing outside the 18 points.
        EXPECT_EQ(qAlpha(image.pixel(20, 10)), 0);
        EXPECT_EQ(qAlpha(image.pixel(30, 20)), 0);
    }

    WingRing withSymbol(0.5, kAmber, std::string("timer"));
    withSymbol.resize(40, 40);
    EXPECT_GT(maxAlphaInColumns(render(withSymbol), 18, 22), 150);
}

TEST(WingView, showsEachKindOfContentAndKeepsItsViewWhileTheKindStays) {
    WingView view;
    view.resize(60, 32);
    EXPECT_EQ(view.contentView(), nullptr);

    view.setContent(WingContent::text("12:04", WingTint::accent()));
    auto* text = qobject_cast<WingText*>(view.contentView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->geometry(), view.rect());
    view.setContent(WingContent::text("12:03", WingTint::accent()));
    EXPECT_EQ(view.contentView(), text);
    EXPECT_EQ(text->text(), QStringLiteral("12:03"));

    view.setContent(WingContent::ring(0.5));
    EXPECT_NE(qobject_cast<WingRing*>(view.contentView()), nullptr);
    view.setContent(WingContent::icon("bell.fill"));
    EXPECT_NE(qobject_cast<WingIcon*>(view.contentView()), nullptr);

    std::string argument;
    ASSERT_TRUE(WingView::registerCustom("test.bars", [&](const std::string& a) {
        argument = a;
        return new QWidget;
    }));
    EXPECT_FALSE(WingView::registerCustom("test.bars", nullptr));
    view.setContent(WingContent::custom("test.bars", "levels"));
    EXPECT_NE(view.contentView(), nullptr);
    EXPECT_EQ(argument, "levels");
    view.setContent(WingContent::custom("no.renderer"));
    EXPECT_EQ(view.contentView(), nullptr);
    view.setContent(WingContent::empty());
    EXPECT_EQ(view.contentView(), nullptr);
}

TEST(WingStyle, rolesTakeThePaletteAndCustomColoursAreClamped) {
    EXPECT_EQ(WingStyle::color(WingTint::accent()), DesignTokens::Palette::accent);
    EXPECT_EQ(WingStyle::color(WingTint::secondaryText()), DesignTokens::Palette::secondaryText);
    EXPECT_EQ(WingStyle::color(WingTint::rgb(2, -1, std::nan(""), 0.5)), QColor::fromRgbF(1, 0, 0, 0.5));
}
