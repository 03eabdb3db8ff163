#include "UI/Components/BloomBar.h"

#include "IslandCore/Foundation/BloomSupport.h"
#include "UI/DesignTokens.h"
#include "tests/UI/RenderSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor kBlue = QColor::fromRgbF(0.1f, 0.35f, 1.0f);

QImage renderBar(double width, double fraction, const QColor& tint, uint64_t seed = 7, double barHeight = 4) {
    BloomBar bar;
    bar.resize(static_cast<int>(width), BloomBar::canvasHeight);
    bar.setFraction(fraction);
    bar.setTint(tint);
    bar.setBarHeight(barHeight);
    bar.setSeed(seed);
    bar.setUpAtEnds(10);
    return RenderSupport::render(bar, Qt::transparent, 2);
}

// Pixels outside the track's band (more than 6 points from the centre line)
// with any ink: the vine's swing and the blossoms.
int inkOffTrack(const QImage& image) {
    int count = 0;
    const double scale = image.devicePixelRatio();
    for (int y = 0; y < image.height(); ++y) {
        if (std::abs(y / scale - 22) <= 6) continue;
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

// Opaque-ish pixels whose hue lies within `tolerance` of `hue` (0 ... 1).
int pixelsOfHue(const QImage& image, double hue, double tolerance) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alphaF() < 0.5 || c.hsvSaturationF() < 0.3) continue;
            const double d = std::abs(c.hsvHueF() - hue);
            count += std::min(d, 1 - d) <= tolerance;
        }
    return count;
}

TEST(BloomBarTest, PicturesAtSeveralWidthsAndFractions) {
    for (const int width : {60, 220, 440})
        for (const double fraction : {0.0, 0.35, 0.7, 1.0}) {
            QImage image = renderBar(width, fraction, DesignTokens::Palette::accent);
            // On the island's black, as the music section shows it.
            QImage onBlack(image.size(), QImage::Format_ARGB32_Premultiplied);
            onBlack.setDevicePixelRatio(image.devicePixelRatio());
            onBlack.fill(Qt::black);
            QPainter(&onBlack).drawImage(0, 0, image);
            RenderSupport::save(onBlack, "bloom-" + std::to_string(width) + "-" + std::to_string(int(fraction * 100)));
        }
    RenderSupport::save(renderBar(300, 1.02, Qt::white), "bloom-white-tint");
    RenderSupport::save(renderBar(300, 1.02, kBlue, 7, 6), "bloom-blue-tint-6pt");
}

TEST(BloomBarTest, FractionZeroIsTheTrackAlone) {
    const QImage image = renderBar(220, 0, DesignTokens::Palette::accent);
    EXPECT_EQ(inkOffTrack(image), 0);
    // The track's control fill, no tint anywhere.
    EXPECT_EQ(pixelsOfHue(image, 0.1, 0.1), 0);
    EXPECT_GT(qAlpha(image.pixel(220, 44)), 0);
}

TEST(BloomBarTest, AFullBarIsFilledEndToEndWithOpenBlossoms) {
    const QImage image = renderBar(220, 1.0, kBlue);
    const QColor left = RenderSupport::at(image, 3, 22), right = RenderSupport::at(image, 217, 22);
    EXPECT_GT(left.blueF(), 0.6);
    EXPECT_GT(right.blueF(), 0.6);
    EXPECT_GT(inkOffTrack(image), 200);
}

TEST(BloomBarTest, ATinyFillShowsAsADotTheBarsHeightWide) {
    const QImage image = renderBar(200, 0.001, kBlue, 7, 6);
    EXPECT_GT(RenderSupport::at(image, 4, 22).alphaF(), 0.9);  // the tint
    EXPECT_LT(RenderSupport::at(image, 8, 22).alphaF(), 0.2);  // the faint track
}

TEST(BloomBarTest, GreyTintsBloomPinkAndColouredTintsInTheirHue) {
    const QImage white = renderBar(300, 1.02, Qt::white);
    EXPECT_GT(pixelsOfHue(white, 0.93, 0.09), 100);
    EXPECT_LT(pixelsOfHue(white, 0.62, 0.09), 10);

    const QImage blue = renderBar(300, 1.02, kBlue);
    EXPECT_GT(pixelsOfHue(blue, kBlue.hsvHueF(), 0.09), 100);
    EXPECT_LT(pixelsOfHue(blue, 0.93, 0.05), 10);
}

TEST(BloomBarTest, NotANumberDrawsAsNothingPlayed) { EXPECT_EQ(renderBar(220, NAN, kBlue), renderBar(220, 0, kBlue)); }

}  // namespace
