// The usage helper's supervision on the virtual clock with a scripted
// countwell: arguments, back-off and giving up, snapshots and error lines,
// the AI wing and limit alerts; then the real countwell over a test HOME.

#include "Services/AIUsage/AIUsageService.h"

#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Platform/BoundedProcessRunner.h"
#include "Platform/Linux/LineStreamProcess.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Shell/ScriptedChildren.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A snapshot line with one limit of the given reading.
std::string snapshotLine(std::optional<double> usedPct = 42.5, const std::string& state = "fresh",
                         int64_t resetsAtMs = 1767240000000, const std::string& provider = "anthropic") {
    Json limit = {{"provider", provider},         {"limit_id", nullptr},
                  {"window", "five_hour"},        {"window_minutes", 300},
                  {"used_pct", nullptr},          {"resets_at_ms", resetsAtMs},
                  {"observed_ms", 1767225000000}, {"state", state},
                  {"accuracy", "exact"},          {"source", "log"}};
    if (usedPct) limit["used_pct"] = *usedPct;
    Json line = {{"schema_version", 1},
                 {"type", "snapshot"},
                 {"generated_ms", 1767225600123},
                 {"period", "today"},
                 {"totals", {{"tokens", 1200}, {"cost_usd", 1.5}}},
                 {"by_tool", Json::array()},
                 {"by_model", Json::array()},
                 {"by_project", Json::array()},
                 {"by_accuracy", Json::array()},
                 {"limits", Json::array({limit})},
                 {"sources", Json::array()},
                 {"new_events", 0}};
    return line.dump();
}

class AIUsageServiceTest : public ::testing::Test {
protected:
    AIUsageServiceTest() {
        fs::create_directories(folder / "bin");
        fs::create_directories(folder / "support");
        helper = folder / "bin/countwell";
        std::ofstream(helper) << "#!/bin/sh\n";
        fs::permissions(helper, fs::perms::owner_all);
    }
    ~AIUsageServiceTest() override {
        service.reset();
        fs::remove_all(folder);
    }

    AIUsageService& make() {
        service = std::make_unique<AIUsageService>(
            AIUsageService::Backends{queue, settings, center, sounds, workspace, children.factory()},
            AIUsageService::Configuration{helper, {}, folder / "support"});
        return *service;
    }
    AIUsageService& active() {
        make().setActive(true);
        queue.runDue();
        return *service;
    }

    std::shared_ptr<ScriptedChildren::Child> lastChild() { return children.children.back(); }
    void exitLast() {
        children.exit(lastChild(), 1);
        queue.runDue();
    }
    bool shows(const std::string& id) const { return center.activities().count(id) > 0; }
    std::optional<int64_t> priorityOf(const std::string& id) const {
        for (const auto& e : center.queue().entries())
            if (e.id == id) return e.priority;
        return std::nullopt;
    }

    const fs::path folder =
        fs::temp_directory_path() / ("korvid-ai-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path helper;
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, folder / "support"};
    LiveActivityCenter center{queue};
    FakeSoundPlayer sounds;
    FakeWorkspace workspace;
    ScriptedChildren children{queue};
    std::unique_ptr<AIUsageService> service;
};

TEST_F(AIUsageServiceTest, WatchArgumentsFollowThePeriodAndTheLiveSettings) {
    settings.aiLiveTools.set({"codex", "claude"});
    settings.aiLiveMinutes.set(3);
    make().setPeriod(UsagePeriod::week);
    service->setActive(true);
    ASSERT_EQ(children.children.size(), 1u);
    EXPECT_EQ(lastChild()->spec.executable, helper);
    EXPECT_EQ(lastChild()->spec.maxLineBytes, 2 * 1024 * 1024);
    EXPECT_EQ(lastChild()->spec.arguments,
              (std::vector<std::string>{"watch", "--db", (folder / "support/usage.db").string(), "--period", "7d",
                                        "--interval", "60", "--live", "codex,claude", "--live-minutes", "5"}));

    // A settings change restarts on the main queue, after the notification.
    settings.aiLiveMinutes.set(15);
    EXPECT_EQ(children.children.size(), 1u);
    queue.runDue();
    ASSERT_EQ(children.children.size(), 2u);
    EXPECT_TRUE(children.children[0]->stopped);
    EXPECT_EQ(lastChild()->spec.arguments.back(), "15");

    settings.aiLiveTools.set({});
    queue.runDue();
    EXPECT_EQ(lastChild()->spec.arguments,
              (std::vector<std::string>{"watch", "--db", (folder / "support/usage.db").string(), "--period", "7d",
                                        "--interval", "60"}));

    // The same period changes nothing; another restarts with it.
    const size_t made = children.children.size();
    service->setPeriod(UsagePeriod::week);
    EXPECT_EQ(children.children.size(), made);
    service->setPeriod(UsagePeriod::month);
    ASSERT_EQ(children.children.size(), made + 1);
    EXPECT_TRUE(children.children[made - 1]->stopped);
    EXPECT_EQ(lastChild()->spec.arguments[4], "30d");
}

TEST_F(AIUsageServiceTest, ExitsBackOffThenGiveUpAndOnlyASnapshotResetsTheCount) {
    active();
    std::vector<double> delays;
    for (int exit = 1; exit <= 5; ++exit) {
        const size_t made = children.children.size();
        const Date ended = queue.now();
        exitLast();
        EXPECT_FALSE(service->hasChild());
        queue.runUntil([&] { return children.children.size() > made; }, 0);
        for (double waited = 0; children.children.size() == made && waited < 100; waited += 0.5) queue.advance(0.5);
        ASSERT_EQ(children.children.size(), made + 1) << "exit " << exit;
        delays.push_back(queue.now().secondsSince(ended));
    }
    EXPECT_EQ(delays, (std::vector<double>{2, 4, 8, 16, 32}));
    EXPECT_FALSE(service->error().value());

    exitLast();
    EXPECT_EQ(service->error().value(), "The usage helper keeps stopping.");
    EXPECT_EQ(queue.pendingCount(), 0) << "nothing is scheduled after giving up";

    // A restart trigger starts countwell again, but its first exit gives up at once.
    service->setPeriod(UsagePeriod::week);
    ASSERT_TRUE(service->hasChild());
    exitLast();
    EXPECT_EQ(queue.pendingCount(), 0);
    EXPECT_EQ(service->error().value(), "The usage helper keeps stopping.");

    // Three exits, then a snapshot: the next exit is retried after 2 s again.
    service->setPeriod(UsagePeriod::today);
    children.emit(snapshotLine());
    EXPECT_EQ(service->restartAttempts(), 0);
    EXPECT_FALSE(service->error().value());
    for (int exit = 0; exit < 3; ++exit) {
        exitLast();
        queue.advance(60);
    }
    children.emit(snapshotLine());
    const size_t made = children.children.size();
    exitLast();
    queue.advance(1.9);
    EXPECT_EQ(children.children.size(), made);
    queue.advance(0.1);
    EXPECT_EQ(children.children.size(), made + 1);
}

TEST_F(AIUsageServiceTest, DeactivationStopsTheChildAndAPendingRestartStartsNothing) {
    active();
    children.emit(snapshotLine());
    EXPECT_TRUE(shows("ai"));
    exitLast();
    service->setActive(false);
    EXPECT_FALSE(shows("ai"));
    EXPECT_TRUE(service->snapshot().value()) << "the last figures stay";
    queue.advance(10);
    EXPECT_EQ(children.children.size(), 1u);
    EXPECT_FALSE(service->hasChild());

    service->setActive(true);
    ASSERT_EQ(children.children.size(), 2u);
    service->setActive(false);
    EXPECT_TRUE(lastChild()->stopped);
}

TEST_F(AIUsageServiceTest, SnapshotsErrorLinesAndRefresh) {
    active();
    service->refresh();
    EXPECT_EQ(lastChild()->sent, std::vector<std::string>{"refresh"});

    queue.advance(5);
    children.emit(snapshotLine(42.5));
    ASSERT_TRUE(service->snapshot().value());
    EXPECT_EQ(service->snapshot().value()->limits[0].usedPct, 42.5);
    EXPECT_EQ(service->updatedAt().value(), queue.now());

    children.emit(R"({"schema_version":1,"type":"error","message":"archive is locked"})");
    EXPECT_EQ(service->error().value(), "archive is locked");
    EXPECT_TRUE(service->snapshot().value()) << "an error line keeps the snapshot";
    EXPECT_FALSE(lastChild()->stopped) << "countwell goes on";
    children.emit("not json");
    children.emit(R"({"schema_version":2,"type":"snapshot"})");
    EXPECT_EQ(service->error().value(), "archive is locked") << "undecodable lines are ignored";
    children.emit(snapshotLine(50));
    EXPECT_FALSE(service->error().value());
    EXPECT_EQ(service->snapshot().value()->limits[0].usedPct, 50);

    lastChild()->stopped = true;
    exitLast();
    service->refresh();
    EXPECT_EQ(lastChild()->sent.size(), 1u) << "no child, nothing sent";
}

TEST_F(AIUsageServiceTest, TheWingFollowsTheFreshHeadline) {
    active();
    children.emit(snapshotLine(79.5));
    ASSERT_TRUE(shows("ai"));
    EXPECT_EQ(priorityOf("ai"), 20);
    const auto wing = center.activity("ai");
    EXPECT_EQ(wing->wingWidth, 50);
    EXPECT_EQ(wing->trailing(), WingContent::text("80%", WingTint::primaryText()));
    EXPECT_EQ(wing->leading(), WingContent::ring(0.795, WingTint::accent(), "sparkles"));

    settings.aiShowRemaining.set(true);
    EXPECT_EQ(wing->trailing(), WingContent::text("21%", WingTint::primaryText())) << "the views read the service";
    EXPECT_EQ(wing->leading(), WingContent::ring(0.795, WingTint::accent(), "sparkles"))
        << "the ring shows the used share";

    children.emit(snapshotLine(130));
    EXPECT_EQ(center.activity("ai")->leading(), WingContent::ring(1.3, WingTint::systemRed(), "sparkles"));
    EXPECT_EQ(center.activity("ai")->trailing(), WingContent::text("0%", WingTint::primaryText()));

    children.emit(snapshotLine(50, "stale"));
    EXPECT_FALSE(shows("ai")) << "no fresh headline";
    children.emit(snapshotLine(50));
    EXPECT_TRUE(shows("ai"));
    settings.aiLiveActivity.set(false);
    EXPECT_TRUE(shows("ai")) << "the setting counts from the next snapshot";
    children.emit(snapshotLine(50));
    EXPECT_FALSE(shows("ai"));
}

TEST_F(AIUsageServiceTest, LimitAlertsPlayPurrAndPostTheAlertWing) {
    active();
    children.emit(snapshotLine(50));
    children.emit(snapshotLine(85));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Purr"});
    ASSERT_TRUE(shows("ai.alert"));
    EXPECT_EQ(priorityOf("ai.alert"), 100);
    EXPECT_EQ(center.activity("ai.alert")->trailing(), WingContent::text("Claude 5 h 80%", WingTint::systemOrange()));
    EXPECT_EQ(center.activity("ai.alert")->leading(),
              WingContent::icon("gauge.with.dots.needle.67percent", WingTint::systemOrange()));
    children.emit(snapshotLine(90));
    EXPECT_EQ(sounds.played.size(), 1u);

    queue.advance(11.9);
    EXPECT_TRUE(shows("ai.alert"));
    queue.advance(0.2);
    EXPECT_FALSE(shows("ai.alert"));

    children.emit(snapshotLine(95, "fresh", 1767240000000, "openai"));
    EXPECT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(center.activity("ai.alert")->trailing(), WingContent::text("OpenAI 5 h 95%", WingTint::systemRed()));

    // With alerts off the tracker is left alone: the next reading is compared
    // with the one before they were switched off.
    settings.aiLimitAlerts.set(false);
    children.emit(snapshotLine(97, "fresh", 1767250000000));
    EXPECT_EQ(sounds.played.size(), 2u);
    settings.aiLimitAlerts.set(true);
    children.emit(snapshotLine(97, "fresh", 1767250000000));
    EXPECT_EQ(sounds.played.size(), 3u) << "the new reset time is seen now and re-arms";
}

TEST_F(AIUsageServiceTest, AMissingOrUnusableHelperIsReportedAndDetectionDoesNothing) {
    fs::permissions(helper, fs::perms::owner_read | fs::perms::owner_write);
    active();
    EXPECT_TRUE(children.children.empty());
    EXPECT_EQ(service->error().value(), "The usage helper isn't bundled (build with scripts/run).");
    service->detectCLIs();
    EXPECT_EQ(queue.pendingCount(), 0);
    EXPECT_TRUE(service->detectedCLIs().value().empty());

    fs::remove(helper);
    fs::create_directory(helper);
    EXPECT_FALSE(service->helperIsPresent()) << "a folder is not a program";

    fs::remove(helper);
    std::ofstream(helper) << "";
    fs::permissions(helper, fs::perms::owner_all);
    children.startError = std::make_error_code(std::errc::permission_denied);
    service->setPeriod(UsagePeriod::month);
    EXPECT_EQ(service->error().value(), std::make_error_code(std::errc::permission_denied).message());
    EXPECT_FALSE(service->hasChild());
    queue.advance(120);
    EXPECT_EQ(children.children.size(), 1u) << "a failed launch is not retried";
}

TEST_F(AIUsageServiceTest, TheFullReportOpensTheDesktopApplicationWhenInstalled) {
    make().openFullReport();
    EXPECT_TRUE(workspace.launchedApplications.empty());
    workspace.install({"io.tallyloom.desktop", folder / "io.tallyloom.desktop.desktop", "Tallyloom", "", "", ""});
    service->openFullReport();
    EXPECT_EQ(workspace.launchedApplications, std::vector<std::string>{"io.tallyloom.desktop"});
    service->revealArchive();
    EXPECT_EQ(workspace.revealedFiles, std::vector<fs::path>{folder / "support/usage.db"});
}

// The real countwell over a HOME the test made, with one Claude Code log.
class AIUsageCountwellTest : public AIUsageServiceTest {
protected:
    AIUsageCountwellTest() {
        helper = fs::path(TestPaths::bin()) / "countwell";
        home = folder / "home";
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&seconds));
        Json line = {{"type", "assistant"},
                     {"timestamp", stamp},
                     {"sessionId", "s-1"},
                     {"cwd", "/w/app"},
                     {"message",
                      {{"id", "msg_1"},
                       {"model", "claude-opus-4-6"},
                       {"usage", {{"input_tokens", 1000}, {"output_tokens", 200}}}}}};
        fs::create_directories(home / ".claude/projects/-w-app");
        std::ofstream(home / ".claude/projects/-w-app/s.jsonl") << line.dump() << "\n";
        fs::create_directories(home / "bin");
        std::ofstream(home / "bin/claude") << "#!/bin/sh\necho 2.0.0\n";
        fs::permissions(home / "bin/claude", fs::perms::owner_all);
    }

    AIUsageService& makeReal() {
        service = std::make_unique<AIUsageService>(
            AIUsageService::Backends{queue, settings, center, sounds, workspace, LineStreamProcess::factory(queue)},
            AIUsageService::Configuration{helper,
                                          {{"HOME", home.string()},
                                           {"PATH", (home / "bin").string() + ":/usr/bin:/bin"},
                                           {"XDG_CONFIG_HOME", (home / ".config").string()},
                                           {"XDG_DATA_HOME", (home / ".local/share").string()}},
                                          folder / "support"});
        return *service;
    }
    bool waitFor(const std::function<bool()>& condition) { return queue.runUntil(condition, 60); }

    fs::path home;
};

TEST_F(AIUsageCountwellTest, SnapshotsRefreshPeriodsAndDetection) {
    REQUIRE_COMPONENT(fs::exists(helper), "countwell is not built");
    makeReal().setActive(true);
    ASSERT_TRUE(waitFor([&] { return service->snapshot().value().has_value() || service->error().value(); }));
    ASSERT_FALSE(service->error().value()) << *service->error().value();
    const UsageSnapshot first = *service->snapshot().value();
    EXPECT_EQ(first.period, "today");

    // The same figures as a one-shot snapshot over the same HOME (its own archive).
    BoundedProcessRunner::Request request;
    request.executable = helper;
    request.arguments = {"snapshot", "--db", (folder / "other.db").string(), "--period", "today"};
    request.environment = {{"HOME", home.string()},
                           {"XDG_CONFIG_HOME", (home / ".config").string()},
                           {"XDG_DATA_HOME", (home / ".local/share").string()}};
    request.timeout = 60;
    request.outputLimit = 1 << 20;
    std::optional<BoundedProcessRunner::Output> oneShot;
    const Cancellable run = BoundedProcessRunner::run(
        request, queue, [&](BoundedProcessRunner::Output output) { oneShot = std::move(output); });
    ASSERT_TRUE(waitFor([&] { return oneShot.has_value(); }));
    std::string text = oneShot->stdout;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const auto expected =
        AIUsageSupport::parse(text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1));
    ASSERT_TRUE(expected && expected->snapshot()) << text;
    EXPECT_EQ(first.totals, expected->snapshot()->totals);
    EXPECT_EQ(first.totals.tokens, 1200);

    service->refresh();
    ASSERT_TRUE(waitFor([&] { return service->snapshot().value()->generatedMs > first.generatedMs; }));

    service->setPeriod(UsagePeriod::month);
    ASSERT_TRUE(waitFor([&] { return service->snapshot().value()->period == "30d"; }));

    service->detectCLIs();
    ASSERT_TRUE(waitFor([&] { return !service->detectedCLIs().value().empty(); }));
    const auto& found = service->detectedCLIs().value();
    ASSERT_TRUE(found.contains("claude"));
    EXPECT_EQ(found.at("claude"), (home / "bin/claude").string());
    service->setActive(false);
}

}  // namespace
