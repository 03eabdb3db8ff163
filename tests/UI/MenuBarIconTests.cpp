// The tray's emblem must read on whatever panel the desktop draws it on
// (PNGs for a look with KORVID_VIEW_PNG_DIR set).

#include "UI/MenuBarIcon.h"
#include "tests/UI/RenderSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// The icon laid on a panel of one colour: the lightest and darkest values seen.
std::pair<double, double> valueRange(const QImage& icon, const QColor& panel) {
    QImage shown(icon.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(panel);
    QPainter(&shown).drawImage(QPoint(0, 0), icon);
    RenderSupport::save(shown.scaled(shown.size() * 4),
                        QStringLiteral("tray-on-%1-%2x").arg(panel.name().mid(1)).arg(icon.width() / 18).toStdString());
    double lightest = 0, darkest = 1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const double v = shown.pixelColor(x, y).valueF();
            lightest = std::max(lightest, v);
            darkest = std::min(darkest, v);
        }
    return {lightest, darkest};
}

}  // namespace

TEST(MenuBarIconTest, TheTrayEmblemStandsOutOnDarkAndLightPanels) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        QImage icon = MenuBarIcon::trayImage(scale);
        EXPECT_EQ(icon.width(), int(18 * scale));
        icon.setDevicePixelRatio(1);
        const auto [onDarkLightest, onDarkDarkest] = valueRange(icon, QColor(30, 30, 30));
        EXPECT_GT(onDarkLightest, 0.9) << "nothing light on a dark panel";
        const auto [onLightLightest, onLightDarkest] = valueRange(icon, QColor(235, 235, 235));
        EXPECT_LT(onLightDarkest, 0.4) << "nothing dark on a light panel";
    }
    EXPECT_FALSE(MenuBarIcon::make().isNull());
}
