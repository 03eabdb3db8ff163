// The AI section, its settings page and the Claude wing text, drawn
// offscreen over a usage service fed by a scripted countwell.

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakeFileWatcher.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/AIUsage/ClaudeActivityService.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Shell/ScriptedChildren.h"

#include "Features/AIUsage/AIUsageSettingsView.h"
#include "Features/AIUsage/AIUsageView.h"
#include "Features/AIUsage/AIUsageViewSupport.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/SegmentedControl.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"

#include "Features/AIUsage/AIUsageViews.h"
#include "Services/Island/FeatureRegistry.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "Features/Settings/SettingsPages.h"
#include "tests/UI/Gallery/SettingsGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

// The scripted children's emit(), not Qt's keyword.
#undef emit

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

Json limitJson(const std::string& provider, const std::string& window, std::optional<double> usedPct,
               const std::string& state = "fresh") {
    Json limit = {{"provider", provider},    {"window", window}, {"window_minutes", 300}, {"used_pct", nullptr},
                  {"resets_at_ms", nullptr}, {"state", state},   {"accuracy", "exact"},   {"source", "log"}};
    if (usedPct) limit["used_pct"] = *usedPct;
    return limit;
}
Json groups(const std::string& prefix, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"key", prefix + std::to_string(i)},
                        {"label", prefix + " " + std::to_string(i)},
                        {"tokens", 1000},
                        {"cost_usd", 10.0 - i},
                        {"events", 1}});
    return list;
}
std::string snapshotLine(Json limits, Json extra = Json::object()) {
    Json line = {{"schema_version", 1},
                 {"type", "snapshot"},
                 {"generated_ms", 1767225600123},
                 {"period", "today"},
                 {"totals", {{"tokens", 1234567}, {"cost_usd", 42.5}}},
                 {"by_tool", groups("codex", 2)},
                 {"by_model", Json::array()},
                 {"by_project", groups("app", 2)},
                 {"by_accuracy", Json::array()},
                 {"limits", std::move(limits)},
                 {"sources", Json::array()},
                 {"new_events", 0},
                 {"pricing_as_of", "2026-01-15"}};
    line.update(extra);
    return line.dump();
}

class AIUsageViewTest : public ::testing::Test {
protected:
    AIUsageViewTest() {
        fs::create_directories(folder);
        std::ofstream(folder / "countwell") << "#!/bin/sh\n";
        fs::permissions(folder / "countwell", fs::perms::owner_all);
        service.setActive(true);
    }
    ~AIUsageViewTest() override { fs::remove_all(folder); }

    void show(const std::string& line) { children.emit(line); }
    // Saves a picture when KORVID_VIEW_PNG_DIR names a folder.
    static void save(QWidget& widget, const char* name, const QColor& background = Qt::black) {
        QApplication::sendPostedEvents();
        if (widget.layout()) widget.layout()->activate();
        RenderSupport::save(RenderSupport::render(widget, background), name);
    }
    static QStringList texts(QWidget& widget, const QString& name) {
        QStringList out;
        for (auto* label : widget.findChildren<QLabel*>(name)) out << label->text();
        return out;
    }

    const fs::path folder =
        fs::temp_directory_path() / ("korvid-ai-views-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, folder};
    LiveActivityCenter center{queue};
    FakeSoundPlayer sounds;
    FakeWorkspace workspace;
    ScriptedChildren children{queue};
    AIUsageService service{AIUsageService::Backends{queue, settings, center, sounds, workspace, children.factory()},
                           AIUsageService::Configuration{folder / "countwell", {}, folder}};
};

TEST_F(AIUsageViewTest, ReadingAndErrorStatesUntilTheFirstSnapshot) {
    AIUsageView view(service, settings, false, queue);
    auto* empty = view.findChild<EmptyStateView*>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), "Reading your AI tool logs\u2026");
    EXPECT_EQ(empty->message(), "Claude Code, Codex, Antigravity and OpenCode, on this computer only");

    show(R"({"schema_version":1,"type":"error","message":"cannot open archive"})");
    empty = view.findChild<EmptyStateView*>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), "AI usage unavailable");
    EXPECT_EQ(empty->message(), "cannot open archive");

    show(snapshotLine(Json::array()));
    EXPECT_FALSE(view.findChild<EmptyStateView*>());
    EXPECT_EQ(texts(view, "noLimits"), QStringList{"No limit readings in the logs yet"});
    show(R"({"schema_version":1,"type":"error","message":"later"})");
    EXPECT_FALSE(view.findChild<EmptyStateView*>()) << "a snapshot wins over an error";
}

TEST_F(AIUsageViewTest, CompactAndFullLayouts) {
    Json limits = Json::array();
    for (const char* window : {"five_hour", "seven_day", "weekly", "monthly", "daily"})
        limits.push_back(limitJson("anthropic", window, 30));
    Json extra = {{"by_tool", groups("tool", 10)}, {"by_project", groups("project", 10)}};
    show(snapshotLine(limits, extra));
    settings.aiLiveTools.set({"codex"});  // unrelated settings do not disturb the views
    queue.runDue();

    AIUsageView compact(service, settings, true, queue);
    compact.resize(520, 60);
    EXPECT_EQ(compact.findChildren<AIUsageGauge*>().size(), 3);
    EXPECT_EQ(texts(compact, "tokenTotal"), QStringList{"1.2M tokens"});
    EXPECT_EQ(texts(compact, "costTotal"), QStringList{"$42.50 API-equivalent today"});
    service.setPeriod(UsagePeriod::week);
    queue.runDue();
    EXPECT_EQ(texts(compact, "costTotal"), QStringList{"$42.50 API-equivalent today"}) << "whatever the period";
    save(compact, "ai-compact");

    AIUsageView full(service, settings, false, queue);
    full.resize(640, 330);
    EXPECT_EQ(full.findChildren<QWidget*>("limitRow").size(), 5);
    EXPECT_EQ(full.findChildren<QWidget*>("toolRow").size(), 4);
    EXPECT_EQ(full.findChildren<QWidget*>("projectRow").size(), 3);
    EXPECT_EQ(texts(full, "tokenTotal"), QStringList{"1.2M tokens"});
    EXPECT_TRUE(texts(full, "priceNote").front().startsWith("Prices as of 2026-01-15 \u00B7 "));
    save(full, "ai-full");
    // "Open Full Report" is offered only with the usage application installed, and opens it.
    ASSERT_TRUE(full.findChild<QWidget*>("reportButton"));
    EXPECT_FALSE(full.findChild<QWidget*>("reportButton")->isVisibleTo(&full));
    workspace.install({"io.tallyloom.desktop", folder / "io.tallyloom.desktop.desktop", "Tallyloom", "", "", ""});
    AIUsageView withReport(service, settings, false, queue);
    withReport.resize(640, 330);
    auto* report = withReport.findChild<ToolbarTextButton*>("reportButton");
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->isVisibleTo(&withReport));
    report->click();
    EXPECT_EQ(workspace.launchedApplications, std::vector<std::string>{"io.tallyloom.desktop"});

    // The picker writes the period.
    auto* picker = full.findChild<SegmentedControl*>("periodPicker");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->selectedIndex(), 1);
    const QPointF point = picker->segmentRect(2).center();
    QMouseEvent press(QEvent::MouseButtonPress, point, picker->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picker, &press);
    queue.runDue();
    EXPECT_EQ(service.period().value(), UsagePeriod::month);
}

TEST_F(AIUsageViewTest, PercentagesColoursAndFills) {
    show(snapshotLine(
        Json::array({limitJson("anthropic", "five_hour", 120), limitJson("openai", "weekly", 42.5, "stale"),
                     limitJson("google", "daily", std::nullopt), limitJson("anthropic", "seven_day", 80)}),
        {{"pricing_as_of", nullptr}}));
    AIUsageView compact(service, settings, true, queue);
    compact.resize(520, 60);
    const auto gauges = compact.findChildren<AIUsageGauge*>();
    ASSERT_EQ(gauges.size(), 3);
    EXPECT_EQ(gauges[0]->fill(), 1.0);
    EXPECT_EQ(gauges[0]->color(), AIUsageViewSupport::systemRed());
    EXPECT_EQ(gauges[0]->text(), "120%");
    EXPECT_EQ(gauges[1]->text(), "~43%");
    EXPECT_EQ(gauges[1]->toolTip(), "old reading");
    EXPECT_EQ(gauges[2]->fill(), 0.0);
    EXPECT_EQ(gauges[2]->text(), "\u2014");
    EXPECT_EQ(gauges[0]->toolTip(), "") << "fresh, no reset, no forecast";

    AIUsageView full(service, settings, false, queue);
    full.resize(640, 330);
    const auto bars = full.findChildren<AIUsageBar*>();
    ASSERT_EQ(bars.size(), 4);
    EXPECT_EQ(bars[0]->value(), 1.0);
    EXPECT_FALSE(bars[2]->value()) << "indeterminate";
    EXPECT_EQ(bars[2]->color(), DesignTokens::Palette::accent);
    EXPECT_EQ(bars[3]->color(), AIUsageViewSupport::systemOrange());
    EXPECT_TRUE(texts(full, "priceNote").front().startsWith("Prices as of ? \u00B7 "));

    // Remaining: only the texts change, at once.
    settings.aiShowRemaining.set(true);
    queue.runDue();
    EXPECT_EQ(texts(full, "limitPercent"), (QStringList{"0%", "~58%", "\u2014", "20%"}));
    EXPECT_EQ(full.findChildren<AIUsageBar*>()[0]->value(), 1.0);
    EXPECT_EQ(compact.findChildren<AIUsageGauge*>()[0]->text(), "0%");
    save(full, "ai-full-remaining");

    show(snapshotLine(Json::array({limitJson("anthropic", "five_hour", 120, "stale")})));
    EXPECT_EQ(compact.findChildren<AIUsageGauge*>()[0]->text(), "~0%");
}

class AIUsageSettingsTest : public AIUsageViewTest {
protected:
    AIUsageSettingsView& page() {
        // Detection (on showing, and by hand) finds no helper and changes nothing.
        fs::remove(folder / "countwell");
        view = std::make_unique<AIUsageSettingsView>(
            settings, service, [this] { ++claudeRefreshes; }, queue);
        view->resize(560, 760);
        return *view;
    }
    std::unique_ptr<AIUsageSettingsView> view;
    int claudeRefreshes = 0;
};

TEST_F(AIUsageSettingsTest, LiveToolsAreStoredInTheOrderSwitchedOn) {
    page();
    using List = std::vector<std::string>;
    // Without a detected program a tool can only be switched off.
    EXPECT_FALSE(view->liveToggle("codex")->isEnabled());
    EXPECT_FALSE(view->intervalPicker()->isEnabled());
    show(snapshotLine(Json::array()));
    service.detectCLIs();
    settings.aiLiveTools.set({"codex"});
    queue.runDue();
    EXPECT_TRUE(view->liveToggle("codex")->isEnabled());
    EXPECT_EQ(view->pathLabel("codex")->text(), "Not installed");
    EXPECT_EQ(view->pathLabel("codex")->palette().color(QPalette::WindowText), AIUsageViewSupport::systemOrange());
    EXPECT_TRUE(view->intervalPicker()->isEnabled());

    view->liveToggle("claude")->setEnabled(true);
    view->liveToggle("claude")->click();
    queue.runDue();
    EXPECT_EQ(settings.aiLiveTools.value(), (List{"codex", "claude"}));
    view->liveToggle("codex")->click();
    queue.runDue();
    EXPECT_EQ(settings.aiLiveTools.value(), (List{"claude"}));
    EXPECT_FALSE(view->liveToggle("codex")->isEnabled()) << "switched off and not installed";
    view->liveToggle("codex")->setEnabled(true);
    view->liveToggle("codex")->click();
    queue.runDue();
    EXPECT_EQ(settings.aiLiveTools.value(), (List{"claude", "codex"}));

    settings.aiLiveMinutes.set(30);
    queue.runDue();
    EXPECT_EQ(view->intervalPicker()->currentText(), "30 min");
    view->intervalPicker()->activated(1);
    queue.runDue();
    EXPECT_EQ(settings.aiLiveMinutes.value(), 10);
    view->showAsPicker()->activated(1);
    queue.runDue();
    EXPECT_TRUE(settings.aiShowRemaining.value());
    view->alertsToggle()->click();
    queue.runDue();
    EXPECT_FALSE(settings.aiLimitAlerts.value());
    view->revealButton()->click();
    queue.runDue();
    EXPECT_EQ(workspace.revealedFiles, std::vector<fs::path>{folder / "usage.db"});
}

TEST_F(AIUsageSettingsTest, StatusLinesAndTheClaudeSwitch) {
    page();
    Json live = Json::array({{{"tool", "claude"}, {"status", "ok"}},
                             {{"tool", "codex"}, {"status", "waiting"}},
                             {{"tool", "antigravity"}, {"status", "error"}}});
    show(snapshotLine(Json::array(), {{"live", live}}));
    EXPECT_EQ(view->statusLabel("claude")->text(), "Read ");
    EXPECT_EQ(view->statusLabel("codex")->text(), "Last read \u2014");
    EXPECT_EQ(view->statusLabel("antigravity")->text(), "Read failed: ");
    EXPECT_EQ(view->statusLabel("antigravity")->palette().color(QPalette::WindowText), AIUsageViewSupport::systemRed());
    live[1] = {{"tool", "codex"}, {"status", "not_installed"}, {"message", "gone"}};
    show(snapshotLine(Json::array(), {{"live", live}}));
    EXPECT_EQ(view->statusLabel("codex")->text(), "CLI not found");
    EXPECT_NE(view->statusLabel("codex")->palette().color(QPalette::WindowText), AIUsageViewSupport::systemRed());
    view->show();
    save(*view, "ai-settings", view->palette().color(QPalette::Window));

    EXPECT_TRUE(view->claudeSoundToggle()->isVisibleTo(view.get()));
    view->claudeActivityToggle()->click();
    queue.runDue();
    EXPECT_FALSE(settings.claudeActivity.value());
    EXPECT_EQ(claudeRefreshes, 1);
    EXPECT_FALSE(view->claudeSoundToggle()->isVisibleTo(view.get()));
    view->claudeActivityToggle()->click();
    queue.runDue();
    EXPECT_TRUE(view->claudeSoundToggle()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->claudeSoundToggle()->isChecked());
}

// A row never says "Not installed" beside a reading of the same tool: the
// reading (countwell's) shows the tool is there though the detection (here
// without a helper) found nothing; "CLI not found" stands alone.
TEST_F(AIUsageSettingsTest, AToolThatWasReadIsNotCalledNotInstalled) {
    page();
    settings.aiLiveTools.set({"claude", "codex", "antigravity"});
    show(snapshotLine(Json::array(), {{"live", Json::array({{{"tool", "claude"}, {"status", "ok"}},
                                                            {{"tool", "codex"}, {"status", "waiting"}},
                                                            {{"tool", "antigravity"}, {"status", "error"}}})}}));
    view->show();
    queue.runDue();
    for (const std::string tool : {"claude", "codex", "antigravity"}) {
        EXPECT_TRUE(view->statusLabel(tool)->isVisibleTo(view.get())) << tool;
        EXPECT_FALSE(view->pathLabel(tool)->isVisibleTo(view.get()) &&
                     view->pathLabel(tool)->text() == QStringLiteral("Not installed"))
            << tool << " shows \"Not installed\" beside \"" << view->statusLabel(tool)->text().toStdString() << '"';
        EXPECT_TRUE(view->liveToggle(tool)->isEnabled()) << tool;
    }

    show(snapshotLine(Json::array(), {{"live", Json::array({{{"tool", "codex"}, {"status", "not_installed"}}})}}));
    queue.runDue();
    QStringList codex;
    for (QLabel* label : {view->pathLabel("codex"), view->statusLabel("codex")})
        if (label->isVisibleTo(view.get())) codex << label->text();
    EXPECT_EQ(codex, QStringList{QStringLiteral("CLI not found")});
    // Nothing read and nothing found: the detection's answer.
    EXPECT_TRUE(view->pathLabel("claude")->isVisibleTo(view.get()));
    EXPECT_EQ(view->pathLabel("claude")->text(), QStringLiteral("Not installed"));
    EXPECT_FALSE(view->statusLabel("claude")->isVisibleTo(view.get()));
}

// The section as the island shows it, at every size: reading, and the usage of
// every tool with limits of every provider near and over their ends. Where the
// island is short the limits and the groups scroll, and the rings of the
// expanded view drop the window's name below them.
TEST_F(AIUsageViewTest, GalleryFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    ScopedShared<SettingsStore> settingsShared(settings);
    ScopedShared<MainQueue> queueShared(queue);
    FakeFileWatchers watchers;
    ClaudeActivityService claude({queue, settings, center, sounds, watchers.factory()}, folder / "projects");
    AIUsageViews::registerViews(registry, service, claude);
    SectionGallery gallery({registry, center, queue, settings, [this] { queue.runDue(); }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("ai", name); };
    shoot("ai-reading");

    // Nothing used yet: the totals with their unit and a line that says so.
    show(snapshotLine(
        Json::array(),
        {{"totals", {{"tokens", 0}, {"cost_usd", 0.0}}}, {"by_tool", Json::array()}, {"by_project", Json::array()}}));
    queue.runDue();
    shoot("ai-empty");

    const struct {
        const char* key;
        const char* label;
        double cost;
    } used[] = {{"claude", "Claude Code", 31.2},
                {"codex", "Codex", 8.75},
                {"antigravity", "Antigravity", 1.4},
                {"opencode", "OpenCode", 0.35}};
    Json tools = Json::array();
    for (const auto& tool : used)
        tools.push_back(
            {{"key", tool.key}, {"label", tool.label}, {"tokens", 1234567}, {"cost_usd", tool.cost}, {"events", 120}});
    // The weekly limit fills in three days, on Sunday evening; the five-hour one resets within the hour.
    Json weekly = limitJson("anthropic", "seven_day", 88);
    weekly["forecast"] = {{"kind", "fills"}, {"rate_per_hour", 0.2}, {"fills_at_ms", 1767563492000}};
    Json fiveHour = limitJson("anthropic", "five_hour", 72);
    fiveHour["resets_at_ms"] = 1767228900000;
    show(snapshotLine(Json::array({fiveHour, weekly, limitJson("openai", "five_hour", 120, "stale"),
                                   limitJson("openai", "seven_day", 41), limitJson("google", "daily", 12)}),
                      {{"by_tool", tools},
                       {"by_model", groups("claude-sonnet-4-5-20250929 with a long name", 4)},
                       {"by_project", groups("a project folder with a long name", 6)}}));
    queue.runDue();
    shoot("ai-all-tools");

    // Every percentage stays between its ring's sides, "~120%" too.
    gallery.show("ai", IslandPresentation::expanded, SectionGallery::sizes().front(), SectionButtonPlacement::inside);
    const auto gauges = gallery.sectionBody()->findChildren<AIUsageGauge*>();
    ASSERT_EQ(gauges.size(), 3);
    for (AIUsageGauge* gauge : gauges)
        for (const ViewFit::PaintedText& painted : ViewFit::paintedTexts(*gauge))
            if (painted.text == gauge->text()) {
                EXPECT_LE(painted.ink.width(), 34 - 2 * AIUsageGauge::lineWidth) << painted.text.toStdString();
            }
    EXPECT_FALSE(gauges.front()->showsWindow()) << "a short row keeps the rings only";
}

// With a status for every tool, in the settings window.
TEST_F(AIUsageSettingsTest, GalleryFitsTheSettingsWindow) {
    fs::remove(folder / "countwell");
    Json live =
        Json::array({{{"tool", "claude"}, {"status", "ok"}},
                     {{"tool", "codex"}, {"status", "waiting"}},
                     {{"tool", "antigravity"}, {"status", "error"}, {"message", "the CLI asked to log in again"}}});
    show(snapshotLine(Json::array(), {{"live", live}}));
    settings.aiLiveTools.set({"claude", "codex"});
    queue.runDue();
    SettingsPages::registerPage(SettingsPage::aiUsage, [this] {
        return new AIUsageSettingsView(
            settings, service, [] {}, queue);
    });
    const ViewFit::Findings findings = SettingsGallery::shoot(SettingsPage::aiUsage, [this] { queue.runDue(); });
    SettingsPages::registerPage(SettingsPage::aiUsage, nullptr);
    EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
}

}  // namespace
