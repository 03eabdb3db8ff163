#include "Features/Settings/GeneralSettingsView.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct GeneralBench : SettingsTestBench {
    int welcomes = 0;
    int updateChecks = 0;
    std::unique_ptr<GeneralSettingsView> page;
    GeneralSettingsView& open() {
        page = std::make_unique<GeneralSettingsView>(
            settings, loginItem, &screens, [this] { ++welcomes; }, [this] { ++updateChecks; });
        page->resize(560, 900);
        page->show();
        settle();
        return *page;
    }
};

}  // namespace

TEST(GeneralSettingsView, LaunchAtLoginShowsTheSessionsStateAndItsFailures) {
    GeneralBench bench;
    bench.loginItem.enabled = true;
    GeneralSettingsView* first = &bench.open();
    EXPECT_TRUE(first->launchAtLoginToggle()->isChecked());
    EXPECT_TRUE(bench.loginItem.calls.empty());  // opening registers nothing
    EXPECT_TRUE(first->loginErrorText()->isHidden());

    bench.loginItem.enabled = false;  // turned off elsewhere: the page reads it again when opened
    bench.loginItem.failure = "Permission denied";
    GeneralSettingsView& page = bench.open();
    EXPECT_FALSE(page.launchAtLoginToggle()->isChecked());
    page.launchAtLoginToggle()->click();  // off → on fails
    EXPECT_EQ(bench.loginItem.calls, std::vector<bool>{true});  // one attempt
    EXPECT_FALSE(page.launchAtLoginToggle()->isChecked());
    EXPECT_FALSE(page.loginErrorText()->isHidden());
    EXPECT_EQ(page.loginErrorText()->text(), QStringLiteral("Permission denied"));

    bench.loginItem.failure.reset();
    page.launchAtLoginToggle()->click();
    EXPECT_TRUE(page.launchAtLoginToggle()->isChecked());
    EXPECT_TRUE(bench.loginItem.enabled);
    EXPECT_TRUE(page.loginErrorText()->isHidden());
    EXPECT_TRUE(bench.takeWrites().empty());  // not a setting of the store
}

TEST(GeneralSettingsView, OffersNoHapticFeedback) {
    GeneralBench bench;
    bench.settings.hapticsEnabled.set(false);
    const QStringList texts = bench.open().visibleTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Hide when an app is fullscreen")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Haptic feedback")));
    EXPECT_FALSE(bench.settings.hapticsEnabled.value()) << "the stored value stays";
}

TEST(GeneralSettingsView, SpecificDisplayRowsFollowTheAttachedScreens) {
    GeneralBench bench;
    bench.settings.specificDisplayID.set(42);  // no longer attached
    GeneralSettingsView& page = bench.open();
    EXPECT_TRUE(page.displayRow()->isHidden());

    page.displayModePicker()->activated(2);
    page.displayModePicker()->setCurrentIndex(2);
    EXPECT_EQ(bench.settings.displayMode.value(), DisplayMode::specific);
    EXPECT_FALSE(page.displayRow()->isHidden());
    ASSERT_EQ(page.displayPicker()->count(), 2);
    EXPECT_EQ(page.displayPicker()->itemText(1), QStringLiteral("HDMI-1"));
    EXPECT_EQ(page.displayPicker()->currentIndex(), -1);  // 42 is no row

    Q_EMIT page.displayPicker()->activated(1);
    EXPECT_EQ(bench.settings.specificDisplayID.value(), std::optional<std::uint32_t>(7));
    Q_EMIT page.displayModePicker()->activated(0);
    EXPECT_TRUE(page.displayRow()->isHidden());
    EXPECT_EQ(bench.settings.specificDisplayID.value(), std::optional<std::uint32_t>(7));  // kept

    page.welcomeButton()->click();
    EXPECT_EQ(bench.welcomes, 1);
    page.checkUpdatesButton()->click();
    EXPECT_EQ(bench.updateChecks, 1);
    EXPECT_EQ(bench.welcomes, 1);
}

TEST(GeneralSettingsView, CustomSizeSlidersStepClampAndLabel) {
    GeneralBench bench;
    GeneralSettingsView& page = bench.open();
    EXPECT_TRUE(page.widthRow()->isHidden());
    page.sizePicker()->button(3)->click();
    EXPECT_EQ(bench.settings.islandSize.value(), IslandSizePreset::custom);
    EXPECT_FALSE(page.widthRow()->isHidden());
    EXPECT_EQ(page.widthSlider()->maximum() - page.widthSlider()->minimum() + 1, 12);
    EXPECT_EQ(page.widthText()->text(), QStringLiteral("100%"));

    const struct {
        double stored;
        int position;
        const char* text;
    } cases[] = {
        {0.85, 0, "85%"},
        {1.4, 11, "140%"},
        {1.0, 3, "100%"},
        {1e9, 11, "100000000000%"},  // shown clamped; the text keeps the stored value
        {std::nan(""), 0, "\u2013%"},
        {-5, 0, "-500%"},
    };
    for (const auto& c : cases) {
        bench.settings.islandCustomWidth.set(c.stored);
        bench.takeWrites();
        EXPECT_EQ(page.widthSlider()->value(), c.position) << c.stored;
        EXPECT_EQ(page.widthText()->text(), QString::fromUtf8(c.text)) << c.stored;
        EXPECT_TRUE(bench.takeWrites().empty()) << "showing a value wrote it back";
    }
    page.widthSlider()->setValue(10);  // the user moves it
    EXPECT_NEAR(bench.settings.islandCustomWidth.value(), 1.35, 1e-9);
    EXPECT_EQ(page.widthText()->text(), QStringLiteral("135%"));
    EXPECT_EQ(bench.takeWrites(), std::vector<std::string>{"IslandCustomWidth"});
}
