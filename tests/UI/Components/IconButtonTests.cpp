#include "UI/Components/IconButton.h"

#include "UI/DesignTokens.h"

#include "tests/UI/RenderSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

using RenderSupport::render;

TEST(IconButton, isARoundSymbolButtonThatRunsItsAction) {
    int clicks = 0;
    IconButton button("gearshape", QStringLiteral("Settings…"), DesignTokens::Palette::secondaryText,
                      [&] { ++clicks; });
    button.show();
    EXPECT_EQ(button.size(), QSize(22, 22));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Settings…"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Settings…"));
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);

    button.click();
    EXPECT_EQ(clicks, 1);

    // Round: the corners stay clear; the symbol sits in the middle.
    const QImage image = render(button);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(21, 21)), 0);
    int symbol = 0;
    for (int y = 8; y < 14; ++y)
        for (int x = 8; x < 14; ++x) symbol = std::max(symbol, qAlpha(image.pixel(x, y)));
    EXPECT_GT(symbol, 150);
}

TEST(IconButton, hoveringBrightensTheCircle) {
    IconButton button("pin", QStringLiteral("Pin"), DesignTokens::Palette::secondaryText, nullptr);
    button.show();
    // Inside the circle, left of the symbol.
    const auto fill = [&] { return qAlpha(render(button).pixel(3, 11)); };
    const int resting = fill();
    EXPECT_NEAR(resting, 0.09 * 255, 2);

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    EXPECT_NEAR(fill(), 0.16 * 255, 2);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovering());
    EXPECT_EQ(fill(), resting);
}
