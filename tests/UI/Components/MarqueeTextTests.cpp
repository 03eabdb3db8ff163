#include "UI/Components/MarqueeText.h"

#include "IslandCore/Foundation/MarqueeSupport.h"

#include <QFont>
#include <QImage>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString kLongText = QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");

class MarqueeTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        marquee = std::make_unique<MarqueeText>();
        QFont font;
        font.setPixelSize(12);
        marquee->setFont(font);
        marquee->setColor(Qt::white);
    }

    // Lays the widget out at `width` points and shows it, as a wing would.
    void showAt(int width) {
        marquee->resize(width, marquee->sizeHint().height());
        marquee->show();
    }

    QVariantAnimation* loopAnimation() const {
        return marquee->findChild<QVariantAnimation*>(QStringLiteral("marqueeLoop"));
    }

    // Moves the loop to `seconds` after its start.
    void seek(double seconds) const { loopAnimation()->setCurrentTime(static_cast<int>(std::lround(seconds * 1000))); }

    QImage render() const {
        QImage image(marquee->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        marquee->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Whether any pixel in columns [from, to) is painted.
    static bool hasInk(const QImage& image, int from, int to) {
        for (int x = std::max(0, from); x < std::min(image.width(), to); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qAlpha(image.pixel(x, y)) > 0) return true;
        return false;
    }

    // The most opaque pixel in columns [from, to) (0…255).
    static int strongestInk(const QImage& image, int from, int to) {
        int best = 0;
        for (int x = std::max(0, from); x < std::min(image.width(), to); ++x)
            for (int y = 0; y < image.height(); ++y) best = std::max(best, qAlpha(image.pixel(x, y)));
        return best;
    }

    std::unique_ptr<MarqueeText> marquee;
};

TEST_F(MarqueeTextTest, ScrollsOnlyBeyondTheOnePointAllowance) {
    marquee->setText(QStringLiteral("Some song title — artist"));
    const double textWidth = marquee->textWidth();
    ASSERT_GT(textWidth, 50);
    const int ceilWidth = static_cast<int>(std::ceil(textWidth));

    struct Case {
        const char* name;
        int slotWidth;
        bool scrolls;
    };
    const Case cases[] = {
        {"roomy slot", ceilWidth + 40, false},
        {"slot of the text's width", ceilWidth, false},
        {"slot up to one point narrower", ceilWidth - 1, false},
        {"slot more than one point narrower", ceilWidth - 2, true},
        {"slot of half the width", ceilWidth / 2, true},
    };
    showAt(ceilWidth + 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marquee->resize(c.slotWidth, marquee->height());
        EXPECT_EQ(marquee->isScrolling(), c.scrolls);
        EXPECT_EQ(loopAnimation()->state() == QAbstractAnimation::Running, c.scrolls);
        EXPECT_EQ(marquee->offset(), 0);
    }
}

TEST_F(MarqueeTextTest, LoopWaitsForTheFirstShow) {
    marquee->setText(kLongText);
    marquee->resize(60, marquee->sizeHint().height());
    EXPECT_FALSE(marquee->isScrolling());

    marquee->show();
    EXPECT_TRUE(marquee->isScrolling());
    EXPECT_EQ(loopAnimation()->state(), QAbstractAnimation::Running);
}

TEST_F(MarqueeTextTest, OffsetFollowsPauseAndPass) {
    marquee->setText(kLongText);
    marquee->setSpeed(40);
    marquee->setGap(24);
    showAt(80);
    ASSERT_TRUE(marquee->isScrolling());

    const double distance = marquee->textWidth() + 24;
    const double travel = distance / 40;

    seek(1.0);
    EXPECT_EQ(marquee->offset(), 0) << "still in the pause";
    seek(MarqueeSupport::pauseSeconds + travel / 2);
    EXPECT_NEAR(marquee->offset(), -distance / 2, 0.1);
    seek(MarqueeSupport::pauseSeconds + travel * 0.9);
    EXPECT_NEAR(marquee->offset(), -distance * 0.9, 0.1);
}

TEST_F(MarqueeTextTest, NewTextStartsOverWithThePause) {
    marquee->setText(kLongText);
    showAt(80);
    seek(MarqueeSupport::pauseSeconds + 2);
    ASSERT_LT(marquee->offset(), 0);

    marquee->setText(kLongText + QStringLiteral(" and more"));
    EXPECT_TRUE(marquee->isScrolling());
    EXPECT_EQ(marquee->offset(), 0);
    EXPECT_EQ(marquee->accessibleName(), kLongText + QStringLiteral(" and more"));
    seek(1.0);
    EXPECT_EQ(marquee->offset(), 0) << "the new text pauses before its first pass";
}

TEST_F(MarqueeTextTest, HiddenMarqueeHoldsItsLoopUntilShownAgain) {
    marquee->setText(kLongText);
    showAt(80);
    seek(MarqueeSupport::pauseSeconds + 1);
    const double offsetWhenHidden = marquee->offset();
    ASSERT_LT(offsetWhenHidden, 0);

    marquee->hide();
    EXPECT_EQ(loopAnimation()->state(), QAbstractAnimation::Paused);
    EXPECT_EQ(marquee->offset(), offsetWhenHidden);
    marquee->show();
    EXPECT_EQ(loopAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(marquee->offset(), offsetWhenHidden) << "carries on where it was";

    // A new text while hidden starts over, but only runs once shown.
    marquee->hide();
    marquee->setText(kLongText + kLongText);
    EXPECT_EQ(marquee->offset(), 0);
    EXPECT_EQ(loopAnimation()->state(), QAbstractAnimation::Paused);
    marquee->show();
    EXPECT_EQ(loopAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(marquee->offset(), 0);
}

TEST_F(MarqueeTextTest, StopsAtTheLeftEdgeWhenTheTextNoLongerOverflows) {
    struct Case {
        const char* name;
        void (*change)(MarqueeText&);
    };
    const Case cases[] = {
        {"slot widens to fit", [](MarqueeText& m) { m.resize(static_cast<int>(m.textWidth()) + 10, m.height()); }},
        {"reduce motion turned on", [](MarqueeText& m) { m.setReduceMotion(true); }},
        {"text becomes short", [](MarqueeText& m) { m.setText(QStringLiteral("Hi")); }},
        {"text becomes empty", [](MarqueeText& m) { m.setText(QString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        marquee->setText(kLongText);
        showAt(80);
        seek(MarqueeSupport::pauseSeconds + 1);
        ASSERT_LT(marquee->offset(), 0);

        c.change(*marquee);
        EXPECT_FALSE(marquee->isScrolling());
        EXPECT_EQ(marquee->offset(), 0);
        EXPECT_EQ(loopAnimation()->state(), QAbstractAnimation::Stopped);
    }
}

TEST_F(MarqueeTextTest, FittingTextIsOneStillCopyAtTheLeft) {
    marquee->setText(QStringLiteral("MMMM"));
    const int textEnd = static_cast<int>(std::ceil(marquee->textWidth()));
    showAt(textEnd + 60);
    ASSERT_FALSE(marquee->isScrolling());

    const QImage image = render();
    EXPECT_TRUE(hasInk(image, 0, textEnd));
    EXPECT_FALSE(hasInk(image, textEnd + 1, image.width())) << "no second copy beside a text that fits";
}

TEST_F(MarqueeTextTest, ScrollingRowDrawsTheSecondCopyAfterTheGap) {
    marquee->setText(kLongText);
    marquee->setGap(40);
    marquee->setSpeed(24);
    showAt(120);
    ASSERT_TRUE(marquee->isScrolling());

    // Stop the row where the first copy's end is 20 points into the slot:
    // the gap then covers [20, 60) and the second copy starts at 60.
    const double textWidth = marquee->textWidth();
    const double wantedOffset = -(textWidth - 20);
    seek(MarqueeSupport::pauseSeconds + (-wantedOffset) / 24);
    ASSERT_NEAR(marquee->offset(), wantedOffset, 0.1);

    const QImage image = render();
    EXPECT_TRUE(hasInk(image, 0, 18)) << "end of the first copy";
    EXPECT_FALSE(hasInk(image, 23, 57)) << "the gap";
    EXPECT_TRUE(hasInk(image, 62, 120)) << "start of the second copy";
}

TEST_F(MarqueeTextTest, TextThatDoesNotFitFadesOutAtTheEdges) {
    // Standing still (motion reduced): whole at the left, fading out to the right edge.
    marquee->setReduceMotion(true);
    marquee->setText(kLongText);
    showAt(80);
    EXPECT_FALSE(marquee->isScrolling());
    QImage image = render();
    EXPECT_TRUE(hasInk(image, 0, 4)) << "the text starts at the left edge";
    EXPECT_GT(strongestInk(image, 0, 4), 200);
    EXPECT_GT(strongestInk(image, 30, 50), 200);
    EXPECT_TRUE(hasInk(image, 70, 76)) << "no ellipsis: the row of Ms runs on under the fade";
    EXPECT_LT(strongestInk(image, 76, 80), 90) << "the last points fade out";

    // Scrolling: the text coming in under the left edge fades in there too.
    marquee->setReduceMotion(false);
    ASSERT_TRUE(marquee->isScrolling());
    seek(MarqueeSupport::pauseSeconds + 1);
    ASSERT_LT(marquee->offset(), -10);
    image = render();
    EXPECT_LT(strongestInk(image, 0, 3), 60);
    EXPECT_GT(strongestInk(image, 30, 50), 200);
    EXPECT_LT(strongestInk(image, 77, 80), 90);

    // A text that fits has no fade.
    marquee->setText(QStringLiteral("MMMM"));
    image = render();
    const int end = static_cast<int>(marquee->textWidth());
    EXPECT_GT(strongestInk(image, end - 6, end), 200);
}

TEST_F(MarqueeTextTest, EmptyTextDrawsNothing) {
    marquee->setText(QString());
    showAt(80);
    EXPECT_FALSE(marquee->isScrolling());
    EXPECT_FALSE(hasInk(render(), 0, 80));
    EXPECT_GT(marquee->sizeHint().height(), 0) << "keeps the height of one line";
}

}  // namespace
