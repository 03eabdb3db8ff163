#include "Features/Settings/AdvancedSettingsView.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct AdvancedBench : SettingsTestBench {
    int ownersTold = 0;
    AdvancedSettingsView page{settings, [this] { ++ownersTold; }};
    AdvancedBench() {
        defaults.seed("OnboardingCompleted", DefaultsValue(true));
        settings.islandTrim.set(IslandTrimStyle::neon);
        settings.displayMode.set(DisplayMode::specific);
        settings.islandSize.set(IslandSizePreset::custom);
        settings.apiEnabled.set(true);
        settings.openDelay.set(0.5);
        takeWrites();
        page.show();
    }
};

}  // namespace

TEST(AdvancedSettingsView, OnlyTheConfirmedResetResets) {
    AdvancedBench bench;
    bench.page.resetButton()->click();
    ASSERT_TRUE(bench.page.confirmation());
    EXPECT_TRUE(bench.takeWrites().empty());
    EXPECT_EQ(bench.page.confirmation()->text(), QStringLiteral("Reset all settings to their defaults?"));
    bench.page.resetButton()->click();  // one dialog at a time
    bench.page.confirmation()->button(QMessageBox::Cancel)->click();
    bench.settle();
    EXPECT_FALSE(bench.page.confirmation());
    EXPECT_TRUE(bench.takeWrites().empty());
    EXPECT_EQ(bench.settings.islandTrim.value(), IslandTrimStyle::neon);
    EXPECT_EQ(bench.ownersTold, 0);

    // Return and Escape both cancel.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        bench.page.resetButton()->click();
        ASSERT_TRUE(bench.page.confirmation());
        EXPECT_EQ(bench.page.confirmation()->defaultButton(), bench.page.confirmation()->button(QMessageBox::Cancel));
        QTest::keyClick(bench.page.confirmation(), key);
        bench.settle();
        EXPECT_FALSE(bench.page.confirmation()) << key;
        EXPECT_EQ(bench.settings.islandTrim.value(), IslandTrimStyle::neon) << key;
    }
    EXPECT_EQ(bench.ownersTold, 0);
}

TEST(AdvancedSettingsView, ResetRestoresEveryDefaultAndTellsTheOwners) {
    AdvancedBench bench;
    bench.page.resetButton()->click();
    ASSERT_TRUE(bench.page.confirmation());
    auto* reset = bench.page.confirmation()->findChild<QPushButton*>(QStringLiteral("confirmReset"));
    ASSERT_TRUE(reset);
    EXPECT_EQ(bench.page.confirmation()->buttonRole(reset), QMessageBox::DestructiveRole);
    reset->click();
    bench.settle();
    for (SettingBase* setting : bench.settings.settings()) EXPECT_TRUE(setting->isDefault()) << setting->key();
    EXPECT_FALSE(bench.settings.apiEnabled.value());
    EXPECT_EQ(bench.ownersTold, 1);
    EXPECT_TRUE(bench.defaults.object("OnboardingCompleted").has_value());
    EXPECT_TRUE(bench.loginItem.calls.empty());  // launch at login is the session's, not a setting
    EXPECT_EQ(bench.page.logText()->text(), QStringLiteral("journalctl --user -f KORVID_SUBSYSTEM=dev.korvid.Korvid"));
    EXPECT_TRUE(bench.page.logText()->textInteractionFlags() & Qt::TextSelectableByMouse);
}
