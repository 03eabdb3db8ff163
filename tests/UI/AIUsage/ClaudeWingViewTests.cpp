// The Claude Code working wing as the island draws it: the sparkle on the
// left, the elapsed time (with the count while several sessions work) on the
// right, read from the follower on every change and every second.

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakeFileWatcher.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/AIUsage/ClaudeActivityService.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"

#include "Features/AIUsage/ClaudeWingViews.h"
#include "Island/WingViews.h"

#include "tests/UI/RenderSupport.h"

#include <QApplication>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string promptAt(const char* timestamp) {
    return nlohmann::json{
               {"type", "user"}, {"timestamp", timestamp}, {"cwd", "/w/app"}, {"message", {{"content", "go"}}}}
               .dump() +
           "\n";
}

TEST(ClaudeWingViews, TheElapsedTextCountsFromTheEarliestWorkingSession) {
    const fs::path folder = fs::temp_directory_path() / ("korvid-claude-wing-" + std::to_string(::getpid()));
    fs::create_directories(folder / "projects/p");
    // 2026-01-01 12:00 and 12:03 UTC; the clock stands at 12:03:05.
    VirtualMainQueue queue(Date::fromSecondsSince1970(1767268800 + 185));
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, folder};
    LiveActivityCenter center{queue};
    FakeSoundPlayer sounds;
    FakeFileWatchers watchers;
    ClaudeActivityService service({queue, settings, center, sounds, watchers.factory()}, folder / "projects");
    service.refresh();

    ClaudeElapsedText text(service, queue);
    text.resize(64, 32);
    EXPECT_EQ(text.text(), "");

    std::ofstream(folder / "projects/p/a.jsonl") << promptAt("2026-01-01T12:00:00Z");
    std::ofstream(folder / "projects/p/b.jsonl") << promptAt("2026-01-01T12:03:00Z");
    watchers.changed({folder / "projects/p/a.jsonl", folder / "projects/p/b.jsonl"});
    queue.advance(0.25);
    EXPECT_EQ(text.text(), "2 \u00B7 3:05");

    // The island's wing: the registered views for the service's custom kinds.
    ScopedShared<MainQueue> sharedQueue(queue);
    auto renderers = ClaudeWingViews::registerRenderers(service);
    QWidget island;
    island.resize(128, 32);
    WingView leading(&island), trailing(&island);
    leading.setGeometry(0, 0, 64, 32);
    trailing.setGeometry(64, 0, 64, 32);
    const auto activity = center.activity(ClaudeActivityService::kWingID);
    ASSERT_TRUE(activity);
    leading.setContent(activity->leading());
    trailing.setContent(activity->trailing());
    EXPECT_TRUE(qobject_cast<ClaudeWorkingIcon*>(leading.contentView()));
    auto* elapsed = qobject_cast<ClaudeElapsedText*>(trailing.contentView());
    ASSERT_TRUE(elapsed);
    EXPECT_EQ(elapsed->text(), "2 \u00B7 3:05");
    EXPECT_GT(RenderSupport::maxAlphaInColumns(RenderSupport::render(island), 20, 44), 0) << "the sparkle is drawn";
    RenderSupport::save(RenderSupport::render(island, Qt::black), "claude-wing");

    std::ofstream(folder / "projects/p/a.jsonl", std::ios::app) << nlohmann::json{{"type", "system"},
                                                                                  {"subtype", "turn_duration"},
                                                                                  {"timestamp", "2026-01-01T12:03:05Z"},
                                                                                  {"durationMs", 185000}}
                                                                       .dump()
                                                                << "\n";
    watchers.changed({folder / "projects/p/a.jsonl"});
    queue.advance(0.25);
    EXPECT_EQ(text.text(), "5 s") << "the other session alone";

    // Once whoever registered the renderers lets them go, a new wing no longer
    // reaches the service (which may be gone too): the elapsed side stays empty.
    renderers.reset();
    WingView later(&island);
    later.setContent(activity->trailing());
    EXPECT_EQ(later.contentView(), nullptr);
    fs::remove_all(folder);
}

}  // namespace
