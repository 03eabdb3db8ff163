#include "Island/WingViews.h"

#include "Island/ActivityDots.h"
#include "IslandCore/Foundation/MarqueeSupport.h"
#include "Services/Island/WingMetrics.h"
#include "UI/Components/MarqueeText.h"
#include "UI/DesignTokens.h"

#include "tests/UI/Gallery/ViewFit.h"
#include "tests/UI/RenderSupport.h"

#include <QImage>
#include <QPainterPath>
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

// A text that does not fit scrolls under the slot's faded edges; at rest
// (before each pass, or while the marquee may not move) it stands at the
// slot's start, whole and fading out at its end, never shortened with "…".
TEST(WingText, aLongTextScrollsFadingAtBothEndsAndNeverEndsInAnEllipsis) {
    const QString text = QStringLiteral("Deploying to staging");
    WingText wing(text, Qt::white);
    wing.resize(80, 32);
    wing.show();
    ASSERT_TRUE(wing.isMarquee());
    EXPECT_TRUE(wing.marquee().isScrolling());
    EXPECT_EQ(wing.marquee().geometry().left(), 8);
    EXPECT_EQ(wing.marquee().width(), 64);
    EXPECT_EQ(wing.marquee().speed(), 24);
    EXPECT_EQ(wing.marquee().gap(), 24);

    auto* loop = wing.marquee().findChild<QVariantAnimation*>(QStringLiteral("marqueeLoop"));
    ASSERT_NE(loop, nullptr);
    // The marquee's row is the whole text; nothing else draws a shortened one.
    const auto drawnWhole = [&](const char* when) {
        EXPECT_EQ(wing.marquee().text(), text) << when;
        for (const ViewFit::PaintedText& p : ViewFit::paintedTexts(wing)) {
            EXPECT_EQ(p.text, text) << when << ": the text is drawn shortened";
            EXPECT_FALSE(p.text.contains(QChar(0x2026))) << when;
        }
    };
    const auto margins = [&](const QImage& image, const char* when) {
        // Nothing is drawn in the 8-point margins.
        EXPECT_EQ(maxAlphaInColumns(image, 0, 7), 0) << when;
        EXPECT_EQ(maxAlphaInColumns(image, 73, 80), 0) << when;
    };

    for (const int ms : {0, int(MarqueeSupport::pauseSeconds * 1000) - 100}) {
        loop->setCurrentTime(ms);
        ASSERT_EQ(wing.marquee().offset(), 0) << ms;
        drawnWhole("at rest");
        const QImage still = render(wing);
        margins(still, "at rest");
        // The row starts at the slot's left edge and fades out at its right.
        EXPECT_GT(maxAlphaInColumns(still, 10, 30), 250);
        EXPECT_LT(maxAlphaInColumns(still, 71, 72), 240);
    }

    // Half a second into the move after the pause the row has left its place.
    loop->setCurrentTime(int(MarqueeSupport::pauseSeconds * 1000) + 500);
    ASSERT_LT(wing.marquee().offset(), 0);
    drawnWhole("moving");
    const QImage image = render(wing);
    const int left = maxAlphaInColumns(image, 8, 9);
    const int right = maxAlphaInColumns(image, 71, 72);
    const int middle = maxAlphaInColumns(image, 30, 50);
    EXPECT_GT(middle, 250);
    EXPECT_LT(left, 225);
    EXPECT_LT(right, 240);
    margins(image, "moving");

    // Wider, the same text fits and stands still.
    wing.resize(400, 32);
    EXPECT_FALSE(wing.isMarquee());
}

// Something laid over the wing (the activity dots over its bottom-right
// corner) is an area the text keeps its glyphs clear of (a point above and
// below, 4 beside), judged by the glyphs themselves: a still text rises (or
// else moves left) as little as clears it and stays whole; a moving one
// rises, or else scrolls in a slot that ends before the area.
TEST(WingText, theTextKeepsItsGlyphsAPointClearOfWhatLiesOverTheWing) {
    enum class Moves { not_, up, left, slotEnds, rowUp };
    const struct {
        const char* name;
        QString text;
        int width, height, dots;
        Moves moves;
    } cases[] = {
        {"a short text under the dots of a low pill rises", QStringLiteral("Copied"), 67, 20, 3, Moves::up},
        {"digits rise above five dots", QStringLiteral("24:59"), 56, 20, 5, Moves::up},
        {"a tall bar leaves room below the text", QStringLiteral("Copied"), 67, 32, 3, Moves::not_},
        {"no dots, no move", QStringLiteral("Copied"), 67, 20, 0, Moves::not_},
        {"a descender over the dots moves the text left", QStringLiteral("Syncing"), 75, 20, 2, Moves::left},
        {"a moving text with descenders scrolls before the dots", QStringLiteral("Midnight City"), 60, 20, 3,
         Moves::slotEnds},
        {"a moving text without descenders rises", QStringLiteral("DOWNLOADS DONE"), 60, 20, 3, Moves::rowUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WingText wing(c.text, Qt::white);
        wing.resize(c.width, c.height);
        wing.show();
        const double across = c.dots * ActivityDots::dotSize + (c.dots - 1) * ActivityDots::spacing;
        const QRectF dots = c.dots ? QRectF(c.width - ActivityDots::trailingMargin - across,
                                            c.height - ActivityDots::bottomMargin - ActivityDots::dotSize, across,
                                            ActivityDots::dotSize)
                                   : QRectF();
        const QPointF centred = wing.textOrigin();
        const QRectF marqueeAlone = wing.marquee().geometry();
        wing.setKeepClear(dots);
        const QPointF origin = wing.textOrigin();
        const bool still = c.moves != Moves::slotEnds && c.moves != Moves::rowUp;
        EXPECT_EQ(wing.isMarquee(), !still);
        switch (c.moves) {
        case Moves::not_: EXPECT_EQ(origin, centred); break;
        case Moves::up:
            EXPECT_LT(origin.y(), centred.y());
            EXPECT_EQ(origin.x(), centred.x());
            break;
        case Moves::left:
            EXPECT_LT(origin.x(), centred.x());
            EXPECT_EQ(origin.y(), centred.y());
            break;
        case Moves::slotEnds:
            EXPECT_LE(wing.slot().right(), dots.left() - WingText::keepClearMargin);
            EXPECT_EQ(wing.marquee().geometry().right(), int(wing.slot().right()) - 1);
            EXPECT_EQ(wing.marquee().geometry().top(), marqueeAlone.top());
            break;
        case Moves::rowUp:
            EXPECT_EQ(wing.slot().right(), c.width - WingText::padding);
            EXPECT_LT(wing.marquee().geometry().top(), marqueeAlone.top());
            break;
        }

        // The glyphs as drawn at rest; the pixels at rest and (for a moving
        // text, which is drawn through its fading effect) on their way.
        // A slot that ends before the dots parts them from the text by its fading end.
        const double side =
            (c.moves == Moves::slotEnds ? WingText::keepClearMargin : WingText::keepClearSideMargin) - 0.01;
        const double above = WingText::keepClearMargin - 0.01;
        const QRectF keep = dots.adjusted(-side, -above, side, above);
        for (const ViewFit::PaintedText& painted : ViewFit::paintedTexts(wing)) {
            if (!dots.isEmpty()) {
                EXPECT_FALSE(painted.outline.intersects(keep)) << "\"" << painted.text.toStdString() << "\"";
            }
            const QRectF bounds = painted.outline.boundingRect();
            EXPECT_GE(bounds.top(), 0);
            EXPECT_LE(bounds.bottom(), c.height);
            EXPECT_GE(bounds.left(), 0);
            if (still) {
                EXPECT_EQ(painted.text, c.text) << "the text is not whole";
            }
        }
        const auto clearOfTheDots = [&](const char* when) {
            const QImage image = render(wing);
            EXPECT_GT(maxAlphaInColumns(image, 0, c.width), 200) << when << ": no text drawn";
            int strongest = 0;
            const QRect around = keep.toAlignedRect().intersected(image.rect());
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x)
                    strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
            EXPECT_LT(strongest, 16) << when << ": ink too near the dots";
        };
        clearOfTheDots("at rest");
        if (!still) {
            auto* loop = wing.marquee().findChild<QVariantAnimation*>(QStringLiteral("marqueeLoop"));
            ASSERT_NE(loop, nullptr);
            for (const int ms : {500, 2500, 4500}) {
                loop->setCurrentTime(int(MarqueeSupport::pauseSeconds * 1000) + ms);
                ASSERT_LT(wing.marquee().offset(), 0);
                clearOfTheDots("moving");
            }
        }
    }
}

// Whether the dots over a wing's corner crowd its content: a text that fits
// its poster's wing but can neither rise nor move left clear of them, a
// symbol or a ring they come near, a feature's own part under them. Asking
// changes nothing.
TEST(WingView, tellsWhetherTheDotsOverItsCornerCrowdItsContent) {
    const auto previous = WingMetrics::setTextMeasure(WingText::textWidth);
    const auto wingFor = [](const char* text) { return int(WingMetrics::wingWidth(text, 56, 140)); };
    ASSERT_TRUE(WingView::registerCustom("test.crowd.bars", [](const std::string&) {
        auto* box = new QWidget;
        // 16 x 14 bars in the middle of a 40 x h wing, as the media wing draws them.
        (new QWidget(box))->setObjectName(QStringLiteral("bars"));
        return box;
    }));
    const struct {
        const char* name;
        WingContent content;
        int width, height, dots;
        bool crowded;
    } cases[] = {
        {"a text with a descender on the low pill", WingContent::text("Building"), wingFor("Building"), 20, 4, true},
        {"the same text rises clear on the bar", WingContent::text("Building"), wingFor("Building"), 24, 4, false},
        {"no dots, nothing to keep clear of", WingContent::text("Building"), wingFor("Building"), 20, 0, false},
        {"digits rise above five dots", WingContent::text("24:59"), 56, 20, 5, false},
        {"a text too long for its wing scrolls before the dots", WingContent::text("Deploying to staging"), 140, 20, 4,
         false},
        {"a symbol in a narrow wing", WingContent::icon("bell.fill"), 48, 24, 5, true},
        {"a symbol in a wide wing", WingContent::icon("bell.fill"), 80, 24, 2, false},
        {"a ring near five dots", WingContent::ring(0.5), 48, 24, 5, true},
        {"a feature's bars under the dots", WingContent::custom("test.crowd.bars"), 40, 24, 2, true},
        {"a feature's bars above the dots of a tall bar", WingContent::custom("test.crowd.bars"), 40, 32, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WingView view;
        view.resize(c.width, c.height);
        view.setContent(c.content);
        ASSERT_NE(view.contentView(), nullptr);
        if (auto* bars = view.contentView()->findChild<QWidget*>(QStringLiteral("bars")))
            bars->setGeometry((c.width - 16) / 2, (c.height - 14) / 2, 16, 14);
        view.show();
        const double across = c.dots * ActivityDots::dotSize + (c.dots - 1) * ActivityDots::spacing;
        const QRectF dots = c.dots ? QRectF(c.width - ActivityDots::trailingMargin - across,
                                            c.height - ActivityDots::bottomMargin - ActivityDots::dotSize, across,
                                            ActivityDots::dotSize)
                                   : QRectF();
        auto* text = qobject_cast<WingText*>(view.contentView());
        const bool marquee = text && text->isMarquee();
        EXPECT_EQ(view.crowdedBy(dots), c.crowded);
        if (text) {
            EXPECT_EQ(text->isMarquee(), marquee) << "asking changed the text";
            EXPECT_TRUE(text->keepClear().isNull());
        }
    }
    WingMetrics::setTextMeasure(previous);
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

// The dots' area reaches the text the view shows, also the text inside a
// feature's own wing view, in that text's coordinates.
TEST(WingView, passesWhatToKeepClearOnToTheTextItShows) {
    WingView view;
    view.resize(67, 20);
    const QRectF dots(48, 14, 13, 3);
    view.setContent(WingContent::text("Copied", WingTint::primaryText()));
    view.setKeepClear(dots);
    auto* text = qobject_cast<WingText*>(view.contentView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->keepClear(), dots);

    ASSERT_TRUE(WingView::registerCustom("test.elapsed", [](const std::string&) {
        auto* box = new QWidget;
        (new WingText(QStringLiteral("12m"), Qt::white, box))->setGeometry(4, 0, 63, 20);
        return box;
    }));
    view.setContent(WingContent::custom("test.elapsed"));
    ASSERT_NE(view.contentView(), nullptr);
    auto* inner = view.contentView()->findChild<WingText*>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->keepClear(), dots.translated(-4, 0));
    view.setKeepClear(QRectF());
    EXPECT_TRUE(inner->keepClear().isNull());
}

TEST(WingStyle, rolesTakeThePaletteAndCustomColoursAreClamped) {
    EXPECT_EQ(WingStyle::color(WingTint::accent()), DesignTokens::Palette::accent);
    EXPECT_EQ(WingStyle::color(WingTint::secondaryText()), DesignTokens::Palette::secondaryText);
    EXPECT_EQ(WingStyle::color(WingTint::rgb(2, -1, std::nan(""), 0.5)), QColor::fromRgbF(1, 0, 0, 0.5));
}
