// The utilities' views over real services with scripted backends, on a
// virtual clock: the keep-awake strip, the downloads block, the weather badge
// and the weather settings.

#include "Features/Utilities/DownloadsSummary.h"
#include "Features/Utilities/KeepAwakeStrip.h"
#include "Features/Utilities/WeatherBadge.h"
#include "Features/Utilities/WeatherSettingsSection.h"
#include "Platform/Fake/FakeFolderWatcher.h"
#include "Platform/Fake/FakeHttpClient.h"
#include "Platform/Fake/FakeIdleInhibitor.h"
#include "Platform/Fake/FakePowerSources.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/DownloadsService.h"
#include "Services/Utilities/KeepAwakeService.h"
#include "Services/Utilities/WeatherService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "tests/UI/RenderSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Kind = DownloadFolderEvent::Kind;

// 2026-03-03 10:00:00 UTC.
const Date kTen = Date::fromSecondsSince1970(1772532000.0);

const char* kForecast = R"({"current":{"temperature_2m":21.4,"weather_code":61,"is_day":1},)"
                        R"("daily":{"temperature_2m_max":[24.2],"temperature_2m_min":[11.6]}})";

QColor textColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// A black panel holding the view, as the island shows it.
QImage picture(QWidget& view, int width) {
    QWidget panel;
    panel.setAttribute(Qt::WA_StyledBackground);
    panel.setStyleSheet(QStringLiteral("background: black"));
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(16, 12, 16, 12);
    view.setParent(&panel);
    layout->addWidget(&view);
    view.show();
    panel.resize(width, panel.sizeHint().height());
    panel.show();
    const QImage image = RenderSupport::render(panel, Qt::black, 2.0);
    view.setParent(nullptr);
    return image;
}

class UtilityViewsTest : public ::testing::Test {
protected:
    UtilityViewsTest() {
        fs::create_directories(downloadsFolder);
        DownloadsService::Environment environment;
        environment.reveal = [this](const fs::path& path) { revealed.push_back(path); };
        downloads = std::make_unique<DownloadsService>(queue, settings, center, watcher, environment);
        downloads->start();
        weather = std::make_unique<WeatherService>(queue, settings, http, WeatherService::Options{});
        weather->start();
        keepAwake = std::make_unique<KeepAwakeService>(queue, settings, center, inhibitor, battery,
                                                       KeepAwakeService::Environment{});
        keepAwake->start();
        queue.runDue();
    }
    ~UtilityViewsTest() override {
        keepAwake.reset();
        weather.reset();
        downloads.reset();
        fs::remove_all(support);
        fs::remove_all(downloadsFolder);
    }

    void chooseBerlin() {
        settings.weatherLocation.set(WeatherLocation{"Berlin", 52.52, 13.405});
        settings.weatherEnabled.set(true);
        queue.runDue();
    }

    fs::path support = fs::temp_directory_path() / ("utility-views-" + std::to_string(::getpid()));
    fs::path downloadsFolder = fs::temp_directory_path() / ("utility-views-downloads-" + std::to_string(::getpid()));
    VirtualMainQueue queue{kTen};
    ScopedShared<MainQueue> queueShared{queue};
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    ScopedShared<SettingsStore> settingsShared{settings};
    LiveActivityCenter center{queue};
    FakeFolderWatcher watcher;
    FakeHttpClient http;
    FakeIdleInhibitor inhibitor{queue};
    FakeSoundPlayer sounds;
    FakePowerSources sources;
    BatteryService battery{settings, center, sounds, sources};
    std::vector<fs::path> revealed;
    std::unique_ptr<DownloadsService> downloads;
    std::unique_ptr<WeatherService> weather;
    std::unique_ptr<KeepAwakeService> keepAwake;
};

std::vector<bool> selection(const KeepAwakeStrip& strip) {
    std::vector<bool> selected;
    for (const KeepAwakeChip* chip : strip.chips()) selected.push_back(chip->isSelected());
    return selected;
}

TEST_F(UtilityViewsTest, KeepAwakeChipsStoreTheModeAndFollowTheTimeLeft) {
    KeepAwakeStrip strip(*keepAwake);
    std::vector<QString> titles;
    for (const KeepAwakeChip* chip : strip.chips()) titles.push_back(chip->title());
    EXPECT_EQ(titles, (std::vector<QString>{"Off", "15m", "1h", "2h", QStringLiteral("\u221E"),
                                            QStringLiteral("\u26A1\uFE0E")}));
    EXPECT_EQ(selection(strip), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(strip.symbol()->name(), "cup.and.saucer");
    EXPECT_EQ(textColor(strip.title()), DesignTokens::Palette::secondaryText);

    // "1h" at 10:00 runs until 11:00 and keeps the machine awake.
    strip.chips()[2]->click();
    queue.runDue();
    EXPECT_EQ(settings.keepAwakeMode.value(), KeepAwakeMode::until(kTen.adding(3600)));
    EXPECT_TRUE(inhibitor.held.has_value());
    EXPECT_EQ(selection(strip), (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(strip.symbol()->name(), "cup.and.saucer.fill");
    EXPECT_EQ(textColor(strip.title()), DesignTokens::Palette::accent);
    RenderSupport::save(picture(strip, 460), "keepawake-strip-1h");

    // With 14 minutes left the 15-minute chip is the one that fits.
    queue.advance(46 * 60);
    strip.refresh();
    EXPECT_EQ(selection(strip), (std::vector<bool>{false, true, false, false, false, false}));

    // The mode ends at 11:00: off again, nothing held.
    queue.advance(14 * 60 + 1);
    EXPECT_EQ(settings.keepAwakeMode.value(), KeepAwakeMode::off());
    EXPECT_FALSE(inhibitor.held.has_value());
    EXPECT_EQ(selection(strip), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(strip.symbol()->name(), "cup.and.saucer");

    strip.chips()[5]->click();
    queue.runDue();
    EXPECT_EQ(settings.keepAwakeMode.value(), KeepAwakeMode::whileOnPower());
    EXPECT_EQ(strip.chips()[5]->toolTip(), "While connected to power");
    EXPECT_EQ(selection(strip), (std::vector<bool>{false, false, false, false, false, true}));
}

// A chip whose mode the inhibitor refuses (no login manager): the strip shows
// off again, says it failed and why; a mode held later lights it as usual.
// The inhibitor answers a second after the click: until then the chosen chip
// is selected, but nothing lights up.
TEST_F(UtilityViewsTest, AKeepAwakeModeThatCannotBeHeldShowsOffAndTheFailure) {
    KeepAwakeStrip strip(*keepAwake);
    const auto unlit = [&] {
        EXPECT_EQ(strip.symbol()->name(), "cup.and.saucer");
        EXPECT_EQ(strip.title()->text(), "Keep awake");
        EXPECT_EQ(textColor(strip.title()), DesignTokens::Palette::secondaryText);
    };
    inhibitor.answerDelay = 1;
    inhibitor.holdError = -2;
    strip.chips()[4]->click();
    queue.runDue();
    EXPECT_EQ(selection(strip), (std::vector<bool>{false, false, false, false, true, false}));
    unlit();
    queue.advance(1);
    EXPECT_EQ(selection(strip), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(strip.title()->text(), "Keep awake failed");
    EXPECT_EQ(textColor(strip.title()), DesignTokens::Palette::warning);
    EXPECT_EQ(strip.symbol()->name(), "exclamationmark.triangle.fill");
    EXPECT_EQ(strip.title()->toolTip(),
              "Keep awake is unavailable: there is no system message bus to ask the "
              "login manager (error -2)");
    RenderSupport::save(picture(strip, 460), "keepawake-strip-failed");

    inhibitor.holdError = 0;
    strip.chips()[4]->click();
    queue.runDue();
    EXPECT_EQ(strip.title()->text(), "Keep awake failed") << "the failure stands until a hold is taken";
    queue.advance(1);
    EXPECT_EQ(selection(strip), (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_EQ(strip.title()->text(), "Keep awake");
    EXPECT_EQ(textColor(strip.title()), DesignTokens::Palette::accent);
    EXPECT_TRUE(strip.title()->toolTip().isEmpty());
}

TEST_F(UtilityViewsTest, DownloadsBlockShowsRunningThenFinishedDownloads) {
    DownloadsSummary summary(*downloads);
    EXPECT_TRUE(summary.isHidden());  // nothing to show, no space taken

    settings.downloadsFolder.set(DownloadsService::bookmark(downloadsFolder));
    queue.runDue();
    watcher.send({{Kind::appeared, "movie.mkv.part", {}}, {Kind::appeared, "notes.pdf.crdownload", {}}});
    queue.runDue();
    ASSERT_FALSE(summary.isHidden());
    std::vector<QString> names;
    for (const QLabel* label : summary.findChildren<QLabel*>(QStringLiteral("downloadName")))
        names.push_back(label->text());
    EXPECT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), "movie.mkv"), names.end());
    // Sizes only: no totals on this desktop, so each row turns a spinner.
    EXPECT_EQ(summary.findChildren<QWidget*>(QStringLiteral("downloadSpinner")).size(), 2u);
    RenderSupport::save(picture(summary, 460), "downloads-running");

    // Finished (renamed to its final name) and cancelled (deleted).
    std::ofstream(downloadsFolder / "movie.mkv") << "x";
    watcher.send({{Kind::renamed, "movie.mkv.part", "movie.mkv"}, {Kind::removed, "notes.pdf.crdownload", {}}});
    queue.runDue();
    const auto rows = summary.findChildren<QWidget*>(QStringLiteral("downloadFinished"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("downloadName"))->text(), "movie.mkv");
    const auto buttons = rows[0]->findChildren<ToolbarTextButton*>();
    ASSERT_EQ(buttons.size(), 2u);
    RenderSupport::save(picture(summary, 460), "downloads-finished");
    buttons[0]->click();
    EXPECT_EQ(revealed, (std::vector<fs::path>{downloadsFolder / "movie.mkv"}));
}

TEST_F(UtilityViewsTest, WeatherBadgeShowsTheReadingItHas) {
    WeatherBadge compact(*weather, false);
    WeatherBadge detailed(*weather, true);
    EXPECT_TRUE(compact.isHidden());
    EXPECT_TRUE(detailed.isHidden());

    chooseBerlin();
    ASSERT_EQ(http.requests.size(), 1u);
    http.answer(0, {kForecast, {}});
    queue.runDue();

    ASSERT_FALSE(detailed.isHidden());
    EXPECT_EQ(detailed.symbol()->name(), "cloud.rain.fill");
    EXPECT_EQ(detailed.temperature()->text(), QStringLiteral("21°"));
    EXPECT_FALSE(detailed.condition()->isHidden());
    EXPECT_FALSE(detailed.condition()->text().isEmpty());
    EXPECT_EQ(detailed.range()->text(), QStringLiteral("H 24° L 12°"));
    EXPECT_FALSE(detailed.range()->isHidden());
    EXPECT_EQ(detailed.toolTip(), "Berlin");
    EXPECT_TRUE(compact.condition()->isHidden());
    EXPECT_TRUE(compact.range()->isHidden());
    RenderSupport::save(picture(detailed, 300), "weather-badge-detailed");

    // Without the day's values the detailed badge leaves the range out.
    weather->snapshot.set(WeatherSnapshot{-2.6, 0, false, std::nullopt, std::nullopt, kTen});
    queue.runDue();
    EXPECT_EQ(detailed.temperature()->text(), QStringLiteral("-3°"));
    EXPECT_EQ(detailed.symbol()->name(), "moon.stars.fill");
    EXPECT_TRUE(detailed.range()->isHidden());

    // Switching the feature off drops the reading: the badge goes.
    settings.weatherEnabled.set(false);
    queue.runDue();
    EXPECT_TRUE(detailed.isHidden());
}

TEST_F(UtilityViewsTest, WeatherSettingsSearchAndChooseAPlace) {
    WeatherSettingsSection section(*weather);
    section.show();
    EXPECT_FALSE(section.enabledSwitch()->isChecked());
    EXPECT_FALSE(section.city()->isVisible());

    section.enabledSwitch()->setChecked(true);
    queue.runDue();
    EXPECT_TRUE(settings.weatherEnabled.value());
    EXPECT_TRUE(section.city()->isVisible());
    EXPECT_EQ(section.city()->text(), "None");
    EXPECT_TRUE(http.requests.empty());  // no place, no forecast

    section.query()->setText("Be");
    section.query()->setText("Ber");
    queue.advance(0.31);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_NE(http.requests[0].url.find("name=Ber"), std::string::npos);
    http.answer(0, {R"({"results":[{"name":"Berlin","latitude":52.52,"longitude":13.41},)"
                    R"({"name":"Bern","latitude":46.95,"longitude":7.45}]})",
                    {}});
    queue.runDue();
    const auto results = section.results();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1]->text(), "Bern");
    section.adjustSize();
    RenderSupport::save(RenderSupport::render(section, Qt::white, 2.0), "weather-settings-results");

    results[1]->click();
    queue.runDue();
    ASSERT_TRUE(settings.weatherLocation.value());
    EXPECT_EQ(settings.weatherLocation.value()->name, "Bern");
    EXPECT_TRUE(section.query()->text().isEmpty());
    EXPECT_TRUE(section.results().empty());
    EXPECT_EQ(section.city()->text(), "Bern");
    // Choosing the place fetched its forecast; a failure shows below the search.
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_NE(http.requests[1].url.find("/v1/forecast"), std::string::npos);
    http.answer(1, {{}, std::string("Could not resolve host")});
    queue.runDue();
    EXPECT_TRUE(section.error()->isVisible());
    EXPECT_EQ(section.error()->text(), "Could not resolve host");
    EXPECT_EQ(textColor(section.error()), QColor(255, 149, 0));

    // Off hides every row, the error with them.
    section.enabledSwitch()->setChecked(false);
    queue.runDue();
    EXPECT_FALSE(settings.weatherEnabled.value());
    EXPECT_FALSE(section.error()->isVisible());
    EXPECT_FALSE(section.city()->isVisible());
}

}  // namespace
