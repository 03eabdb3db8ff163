#include "UI/DesignTokens.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <charconv>
#include <numbers>
#include <string>

namespace {

// QColor keeps 16 bits per component.
constexpr double kColorTolerance = 1.0 / 65535.0;

TEST(DesignTokensTest, WhiteTokensDifferOnlyInOpacity) {
    struct Case {
        const char* name;
        const QColor& color;
        double alpha;
    };
    const Case cases[] = {
        {"primaryText", DesignTokens::Palette::primaryText, 1.0},
        {"secondaryText", DesignTokens::Palette::secondaryText, 0.62},
        {"tertiaryText", DesignTokens::Palette::tertiaryText, 0.38},
        {"control", DesignTokens::Palette::control, 0.09},
        {"controlHover", DesignTokens::Palette::controlHover, 0.16},
        {"controlSelected", DesignTokens::Palette::controlSelected, 0.24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.color.spec(), QColor::Rgb);
        EXPECT_DOUBLE_EQ(c.color.redF(), 1.0);
        EXPECT_DOUBLE_EQ(c.color.greenF(), 1.0);
        EXPECT_DOUBLE_EQ(c.color.blueF(), 1.0);
        EXPECT_NEAR(c.color.alphaF(), c.alpha, kColorTolerance);
    }
}

TEST(DesignTokensTest, AccentIsGivenAsRgbComponents) {
    const QColor& accent = DesignTokens::Palette::accent;
    EXPECT_EQ(accent.spec(), QColor::Rgb);
    EXPECT_DOUBLE_EQ(accent.redF(), 1.0);
    EXPECT_NEAR(accent.greenF(), 0.72, kColorTolerance);
    EXPECT_NEAR(accent.blueF(), 0.30, kColorTolerance);
    EXPECT_DOUBLE_EQ(accent.alphaF(), 1.0);
}

TEST(DesignTokensTest, TypeScaleSizesAndWeights) {
    struct Case {
        const char* name;
        QFont font;
        int size;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"title", DesignTokens::Typography::title(), 13, QFont::DemiBold},
        {"body", DesignTokens::Typography::body(), 12, QFont::Normal},
        {"caption", DesignTokens::Typography::caption(), 11, QFont::Medium},
        {"display", DesignTokens::Typography::display(), 34, QFont::DemiBold},
        {"displaySmall", DesignTokens::Typography::displaySmall(), 26, QFont::DemiBold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Points of the design are device-independent pixels, whatever the screen's DPI.
        EXPECT_EQ(c.font.pixelSize(), c.size);
        EXPECT_EQ(c.font.weight(), c.weight);
    }
}

TEST(DesignTokensTest, DisplayFontsKeepDigitsOneWidth) {
    for (const QFont& font : {DesignTokens::Typography::display(), DesignTokens::Typography::displaySmall()}) {
        const QFontMetricsF metrics(font);
        const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << "digit " << digit;
        // A clock readout keeps its width as its digits change.
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("11:11")),
                         metrics.horizontalAdvance(QStringLiteral("08:48")));
    }
}

TEST(DesignTokensTest, SpringConstantsMatchTheDesignValues) {
    using namespace DesignTokens::Motion;
    constexpr double tolerance = 1e-9;

    EXPECT_NEAR(viewSpring.response, 0.35, tolerance);
    EXPECT_NEAR(viewSpring.dampingFraction, 0.8, tolerance);
    EXPECT_EQ(viewSpring.blendDuration, 0.0);

    EXPECT_NEAR(springStiffness, 322.27279677026473, tolerance);
    const double angular = 2.0 * std::numbers::pi / 0.35;
    EXPECT_NEAR(springStiffness, angular * angular, tolerance);
    EXPECT_NEAR(viewSpring.stiffness(), springStiffness, tolerance);
    // The outline spring built from these moves like the view spring.
    EXPECT_NEAR(viewSpring.damping(), 28.72313283282097, tolerance);

    // Written out, the stiffness reads back as the designed literal.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, springStiffness);
    EXPECT_EQ(std::string(buffer, result.ptr), "322.27279677026473");
}

}  // namespace
