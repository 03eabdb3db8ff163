#include "Features/Settings/AppearanceSettingsView.h"
#include "Features/Settings/HoverSettingsView.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

TEST(HoverSettingsView, SlidersOfferTheirStopsAndShowMilliseconds) {
    SettingsTestBench bench;
    HoverSettingsView page(bench.settings);
    EXPECT_EQ(page.openSlider()->maximum() + 1, 12);
    EXPECT_EQ(page.closeSlider()->maximum() + 1, 29);
    EXPECT_EQ(page.openText()->text(), QStringLiteral("150 ms"));
    EXPECT_EQ(page.closeText()->text(), QStringLiteral("350 ms"));
    EXPECT_TRUE(bench.takeWrites().empty());

    bench.settings.openDelay.set(0.6499999);  // from another version: shown as it is, slider at the end
    EXPECT_EQ(page.openText()->text(), QStringLiteral("650 ms"));
    EXPECT_EQ(page.openSlider()->value(), 11);
    bench.takeWrites();

    page.closeSlider()->setValue(28);
    EXPECT_DOUBLE_EQ(bench.settings.closeDelay.value(), 1.5);
    EXPECT_EQ(page.closeText()->text(), QStringLiteral("1500 ms"));
    page.openSlider()->setValue(0);
    EXPECT_DOUBLE_EQ(bench.settings.openDelay.value(), 0.05);
    EXPECT_EQ(bench.takeWrites(), (std::vector<std::string>{"CloseDelay", "OpenDelay"}));
}

TEST(AppearanceSettingsView, EachStyleShowsItsOwnColour) {
    SettingsTestBench bench;
    AppearanceSettingsView page(
        bench.settings, [] { return std::optional<QColor>(Qt::green); }, [] { return true; });
    page.show();
    EXPECT_EQ(page.trimPicker()->currentText(), QStringLiteral("Blossoms"));
    EXPECT_EQ(page.colourPicker()->count(), 12);
    EXPECT_EQ(page.colourPicker()->currentText(), QStringLiteral("Style's own"));
    EXPECT_EQ(page.reduceMotionText()->text(), QStringLiteral("On (system)"));

    const int gold = page.colourPicker()->findText(QStringLiteral("Gold"));
    Q_EMIT page.colourPicker()->activated(gold);
    EXPECT_EQ(bench.settings.islandTrimColors.value(), (std::map<std::string, std::string>{{"blossom", "gold"}}));
    EXPECT_EQ(page.colourPicker()->currentText(), QStringLiteral("Gold"));

    Q_EMIT page.trimPicker()->activated(2);  // Leaves
    EXPECT_EQ(bench.settings.islandTrim.value(), IslandTrimStyle::leaves);
    EXPECT_EQ(page.colourPicker()->currentText(), QStringLiteral("Style's own"));
    Q_EMIT page.trimPicker()->activated(0);  // None: no colour row, colours kept
    EXPECT_TRUE(page.colourRow()->isHidden());
    EXPECT_EQ(bench.settings.islandTrimColors.value().size(), 1u);
    Q_EMIT page.trimPicker()->activated(1);
    EXPECT_FALSE(page.colourRow()->isHidden());
    EXPECT_EQ(page.colourPicker()->currentText(), QStringLiteral("Gold"));

    bench.settings.islandTrimColors.set({{"blossom", "mauve"}});  // unknown: the style's own
    EXPECT_EQ(page.colourPicker()->currentText(), QStringLiteral("Style's own"));

    EXPECT_EQ(AppearanceSettingsView::swatch(TrimColor::artwork, QColor(Qt::green)), QColor(Qt::green));
    EXPECT_EQ(AppearanceSettingsView::swatch(TrimColor::white, std::nullopt), QColor::fromHsvF(0, 0, 1, 1));
}
