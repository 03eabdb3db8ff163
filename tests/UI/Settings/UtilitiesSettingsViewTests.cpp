#include "Features/Settings/UtilitiesSettingsView.h"
#include "Features/Utilities/WeatherSettingsSection.h"
#include "Platform/Fake/FakeFolderWatcher.h"
#include "Platform/Fake/FakePowerSources.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/DownloadsService.h"
#include "Services/Utilities/WeatherService.h"
#include "tests/UI/Settings/FeaturePageBench.h"
#include "tests/UI/Gallery/SettingsGallery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct UtilitiesBench : FeaturePageBench {
    LiveActivityCenter center{queue};
    FakeFolderWatcher watcher;
    FakeSoundPlayer sounds;
    FakePowerSources sources;
    BatteryService battery{settings, center, sounds, sources};
    std::optional<std::filesystem::path> chosenFolder;
    DownloadsService downloads{queue, settings, center, watcher, [this] {
                                   DownloadsService::Environment environment;
                                   environment.chooseFolder = [this] { return chosenFolder; };
                                   return environment;
                               }()};
    int mirrorRefreshes = 0;
    std::unique_ptr<UtilitiesSettingsView> page;

    UtilitiesBench() {
        battery.reading.set(BatteryReading{80, false, false});
        downloads.start();
        queue.runDue();
    }
    UtilitiesSettingsView& open() {
        page = std::make_unique<UtilitiesSettingsView>(UtilitiesSettingsView::Backends{
            settings, downloads, battery, WeatherService::unavailable(), permissions, [this] { ++mirrorRefreshes; }});
        page->resize(610, 1300);
        page->show();
        settle();
        takeWrites();
        return *page;
    }
};

}  // namespace

TEST(UtilitiesSettingsView, DefaultsAndEveryControlWritesOnlyItsKey) {
    UtilitiesBench bench;
    UtilitiesSettingsView& page = bench.open();
    FeaturePageBench::picture(page, "settings-page-utilities", 1300);
    EXPECT_TRUE(page.keepDisplayToggle()->isChecked());
    EXPECT_EQ(page.folderText()->text(), QStringLiteral("None"));
    EXPECT_EQ(page.chooseFolderButton()->text(), QStringLiteral("Choose\u2026"));
    EXPECT_TRUE(page.stopButton()->isHidden());
    EXPECT_TRUE(page.downloadsToggle()->isChecked());
    ASSERT_TRUE(page.weather());
    EXPECT_FALSE(page.weather()->enabledSwitch()->isChecked());
    EXPECT_FALSE(page.weather()->query()->isVisibleTo(&page));
    // The weather's switch is a row like the others: its label leads, the switch lines up with theirs.
    EXPECT_TRUE(page.weather()->enabledSwitch()->text().isEmpty());
    const auto left = [&page](const QWidget* control) { return control->mapTo(&page, QPoint()).x(); };
    EXPECT_EQ(left(page.weather()->enabledSwitch()), left(page.keepDisplayToggle()));
    EXPECT_TRUE(page.noBatteryText()->isHidden());
    EXPECT_TRUE(page.batteryAlertsToggle()->isChecked());
    EXPECT_EQ(page.batteryThresholdPicker()->currentText(), QStringLiteral("20%"));
    EXPECT_TRUE(page.chargingToggle()->isChecked());
    EXPECT_FALSE(page.mirrorToggle()->isChecked());
    EXPECT_TRUE(page.mirrorHint()->isHidden());
    EXPECT_TRUE(page.accessoryConnectToggle()->isChecked());
    EXPECT_TRUE(page.accessoryAlertsToggle()->isChecked());
    EXPECT_EQ(page.accessoryThresholdPicker()->currentText(), QStringLiteral("20%"));

    bench.expectEachWritesItsKey({
        {page.keepDisplayToggle(), 0, "KeepAwakeDisplay"},
        {page.downloadsToggle(), 0, "DownloadsActivity"},
        {page.batteryAlertsToggle(), 0, "BatteryAlerts"},
        {page.batteryThresholdPicker(), 3, "BatteryLowThreshold"},
        {page.chargingToggle(), 0, "BatteryChargingActivity"},
        {page.accessoryConnectToggle(), 0, "AccessoryConnectActivity"},
        {page.accessoryAlertsToggle(), 0, "AccessoryLowAlerts"},
    });
    // One threshold behind both pickers; the accessories' hides with its alerts, the battery's stays.
    EXPECT_EQ(page.accessoryThresholdPicker()->currentText(), QStringLiteral("30%"));
    EXPECT_TRUE(page.accessoryThresholdRow()->isHidden());
    EXPECT_FALSE(page.batteryThresholdPicker()->isHidden());
    bench.settings.batteryLowThreshold.set(25);
    EXPECT_EQ(page.batteryThresholdPicker()->currentIndex(), -1);
    EXPECT_EQ(page.accessoryThresholdPicker()->currentIndex(), -1);
    EXPECT_EQ(bench.takeWrites(), std::vector<std::string>{"BatteryLowThreshold"});

    bench.battery.reading.set(std::nullopt);  // no internal battery
    EXPECT_FALSE(page.noBatteryText()->isHidden());
    EXPECT_EQ(page.noBatteryText()->text(), QStringLiteral("This computer has no battery."));
    EXPECT_FALSE(page.batteryAlertsToggle()->isVisibleTo(&page));
    EXPECT_TRUE(page.accessoryConnectToggle()->isVisibleTo(&page));
}

TEST(UtilitiesSettingsView, WatchedFolderIsChosenChangedAndStopped) {
    UtilitiesBench bench;
    UtilitiesSettingsView& page = bench.open();
    bench.chosenFolder = bench.folder / "a-rather-long-folder-name-for-downloads" /
                         "of-the-browser-that-the-user-chose" / "and-one-more-level-to-be-sure";
    std::filesystem::create_directories(*bench.chosenFolder);
    page.chooseFolderButton()->click();
    bench.queue.runDue();
    EXPECT_EQ(bench.takeWrites(), std::vector<std::string>{"DownloadsFolderBookmark"});
    EXPECT_EQ(page.chooseFolderButton()->text(), QStringLiteral("Change\u2026"));
    EXPECT_FALSE(page.stopButton()->isHidden());
    // One line, its middle elided; the whole path in the tooltip.
    EXPECT_EQ(page.folderText()->toolTip(), QString::fromStdString(bench.chosenFolder->string()));
    EXPECT_TRUE(page.folderText()->text().contains(QStringLiteral("\u2026")));
    EXPECT_TRUE(page.folderText()->text().endsWith(QStringLiteral("sure")));
    EXPECT_LE(page.folderText()->fontMetrics().horizontalAdvance(page.folderText()->text()),
              page.folderText()->width());
    bench.settings.weatherEnabled.set(true);
    bench.queue.runDue();
    FeaturePageBench::picture(page, "settings-page-utilities-folder", 500);

    page.stopButton()->click();
    bench.queue.runDue();
    EXPECT_FALSE(bench.settings.downloadsFolder.value().has_value());
    EXPECT_FALSE(bench.defaults.object("DownloadsFolderBookmark").has_value());  // removed, not emptied
    EXPECT_EQ(page.folderText()->text(), QStringLiteral("None"));
    EXPECT_EQ(page.chooseFolderButton()->text(), QStringLiteral("Choose\u2026"));
    EXPECT_TRUE(page.stopButton()->isHidden());

    bench.chosenFolder.reset();  // cancelled
    bench.takeWrites();
    page.chooseFolderButton()->click();
    bench.queue.runDue();
    EXPECT_TRUE(bench.takeWrites().empty());
}

TEST(UtilitiesSettingsView, MirrorAsksForAccessibilityAndIsToldEveryChange) {
    UtilitiesBench bench;
    UtilitiesSettingsView& page = bench.open();
    page.mirrorToggle()->click();
    EXPECT_TRUE(bench.settings.notificationMirror.value());
    EXPECT_EQ(bench.privacy.calls, std::vector<std::string>{"requestAccessibility"});
    EXPECT_EQ(bench.mirrorRefreshes, 1);
    EXPECT_FALSE(page.mirrorHint()->isHidden());
    auto* open = page.mirrorHint()->findChild<QPushButton*>();
    ASSERT_TRUE(open);
    open->click();
    EXPECT_EQ(bench.privacy.calls.back(), "openSettings:Privacy_Accessibility");

    page.mirrorToggle()->click();
    EXPECT_EQ(bench.mirrorRefreshes, 2);
    EXPECT_TRUE(page.mirrorHint()->isHidden());
    EXPECT_EQ(bench.privacy.calls.size(), 2u);  // off asks nothing

    bench.privacy.grantsOnRequest = true;  // granted at the prompt: no hint
    page.mirrorToggle()->click();
    EXPECT_TRUE(page.mirrorHint()->isHidden());
    EXPECT_EQ(bench.mirrorRefreshes, 3);
    EXPECT_EQ(bench.takeWrites(),
              (std::vector<std::string>{"NotificationMirror", "NotificationMirror", "NotificationMirror"}));
}

TEST(UtilitiesSettingsView, GalleryFitsTheSettingsWindow) {
    UtilitiesBench bench;
    SettingsPages::registerPage(SettingsPage::utilities, [&bench] {
        return new UtilitiesSettingsView(UtilitiesSettingsView::Backends{
            bench.settings, bench.downloads, bench.battery, WeatherService::unavailable(), bench.permissions, [] {}});
    });
    const ViewFit::Findings findings =
        SettingsGallery::shoot(SettingsPage::utilities, [&bench] { bench.queue.runDue(); });
    SettingsPages::registerPage(SettingsPage::utilities, nullptr);
    EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
}
