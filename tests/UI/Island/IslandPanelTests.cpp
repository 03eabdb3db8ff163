// The island's window offscreen: what it shows on hover though it is never
// the active window.

#include "Island/IslandPanel.h"

#include "Platform/Fake/FakePanelWindows.h"
#include "UI/Components/IconButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(IslandPanelTest, ItsControlsShowTheirLabelsAsTooltipsThoughItIsNeverActive) {
    FakePanelWindows windows;
    IslandPanel panel(windows);
    panel.resize(200, 100);
    auto* pin = new IconButton(
        "pin", "Pin", QColor(Qt::white), [] {}, &panel);
    pin->move(150, 40);
    panel.show();
    ASSERT_TRUE(panel.windowHandle());
    ASSERT_FALSE(panel.isActiveWindow());

    QTest::mouseMove(panel.windowHandle(), QPoint(10, 10));
    QTest::mouseMove(panel.windowHandle(), pin->geometry().center());
    QElapsedTimer waited;
    waited.start();
    while (!QToolTip::isVisible() && waited.elapsed() < 20'000) QTest::qWait(20);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Pin"));
    QToolTip::hideText();
}

}  // namespace
