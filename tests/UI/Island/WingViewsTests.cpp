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
