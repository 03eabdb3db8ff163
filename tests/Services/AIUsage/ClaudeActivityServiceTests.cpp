// Following Claude Code's session logs: catch-up, appended bytes, carried
// partial lines, the read cap, truncation, the working and done wings and
// expiry, with a fake folder watcher on the virtual clock; then real inotify.

#include "Services/AIUsage/ClaudeActivityService.h"

#include "Platform/Fake/FakeFileWatcher.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/InotifyFileWatcher.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The real time now, whole seconds, so file times and log lines agree with the clock.
Date wallClock() { return Date::fromSecondsSince1970(static_cast<double>(std::time(nullptr))); }

std::string iso(Date at) {
    const auto seconds = static_cast<std::time_t>(at.secondsSince1970);
    const int millis = static_cast<int>((at.secondsSince1970 - static_cast<double>(seconds)) * 1000);
    char text[40];
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", millis);
    return text;
}

std::string promptLine(Date at, const std::string& cwd = "/w/p") {
    return Json{{"type", "user"},
                {"timestamp", iso(at)},
                {"cwd", cwd},
                {"message", {{"role", "user"}, {"content", "go"}}}}
               .dump() +
           "\n";
}
std::string endLine(Date at, double durationMs, const std::string& cwd = "/w/p") {
    return Json{{"type", "system"},
                {"subtype", "turn_duration"},
                {"timestamp", iso(at)},
                {"cwd", cwd},
                {"durationMs", durationMs}}
               .dump() +
           "\n";
}
// A line that means nothing to the follower, `bytes` long with its line feed.
std::string fillerLine(size_t bytes) {
    const std::string head = R"({"type":"summary","x":")", tail = "\"}\n";
    return head + std::string(bytes - head.size() - tail.size(), 'a') + tail;
}

void append(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::app) << text;
}
void setModified(const fs::path& file, Date at) {
    const auto system =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(at.secondsSince1970)));
    fs::last_write_time(file, std::chrono::file_clock::from_sys(system));
}

class ClaudeActivityServiceTest : public ::testing::Test {
protected:
    ~ClaudeActivityServiceTest() override {
        service.reset();
        fs::remove_all(folder);
    }

    ClaudeActivityService& started() {
        fs::create_directories(logs);
        service = std::make_unique<ClaudeActivityService>(
            ClaudeActivityService::Backends{queue, settings, center, sounds, watchers.factory()}, logs);
        service->refresh();
        return *service;
    }
    // Tells the watcher that `file` changed and lets the batch run.
    void changed(const fs::path& file) {
        watchers.changed({file});
        queue.advance(0.25);
    }
    bool working() const { return center.activities().count("claude") > 0; }
    std::optional<std::string> doneText() const {
        const auto done = center.activity("claude.done");
        if (!done) return std::nullopt;
        const WingContent content = done->trailing();
        const auto* text = std::get_if<WingContent::Text>(&content.value);
        return text ? std::optional<std::string>(text->text) : std::nullopt;
    }

    const fs::path folder =
        fs::temp_directory_path() / ("korvid-claude-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const fs::path logs = folder / "projects";
    const Date start = wallClock();
    VirtualMainQueue queue{start};
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, folder / "support"};
    LiveActivityCenter center{queue};
    FakeSoundPlayer sounds;
    FakeFileWatchers watchers;
    std::unique_ptr<ClaudeActivityService> service;
};

TEST_F(ClaudeActivityServiceTest, CatchUpReplaysRecentTailsWithoutAlerts) {
    // A prompt line padded to exactly 256 KiB: replayed whole.
    const std::string prompt = promptLine(start.adding(-60));
    const std::string exact = prompt + fillerLine(ClaudeActivityService::kCatchUpTail - prompt.size());
    ASSERT_EQ(exact.size(), 262144u);
    append(logs / "a/exact.jsonl", exact);
    // One byte more: the read starts at the prompt, which counts as a cut line and is dropped.
    append(logs / "a/over.jsonl", "x" + exact);
    // A turn that finished before start: no done wing, no sound.
    append(logs / "b/done.jsonl", promptLine(start.adding(-100)) + endLine(start.adding(-50), 50000));
    // A prompt in a file last written 30 minutes ago: not read.
    append(logs / "b/old.jsonl", promptLine(start.adding(-1800)));
    setModified(logs / "b/old.jsonl", start.adding(-1800));

    started();
    ASSERT_TRUE(service->isFollowing());
    EXPECT_EQ(watchers.current()->folders, (std::set<fs::path>{logs, logs / "a", logs / "b"}));
    const auto& sessions = service->tracker().value().working();
    EXPECT_TRUE(sessions.contains("exact"));
    EXPECT_FALSE(sessions.contains("over"));
    EXPECT_FALSE(sessions.contains("done"));
    EXPECT_FALSE(sessions.contains("old"));
    EXPECT_TRUE(working());
    EXPECT_FALSE(center.activity("claude.done"));
    EXPECT_TRUE(sounds.played.empty());

    // Only what the old file gets from now on is read.
    append(logs / "b/old.jsonl", promptLine(start));
    changed(logs / "b/old.jsonl");
    EXPECT_TRUE(service->tracker().value().working().contains("old"));
}

TEST_F(ClaudeActivityServiceTest, NothingStartsWithoutTheLogFolderOrWithTheSettingOff) {
    service = std::make_unique<ClaudeActivityService>(
        ClaudeActivityService::Backends{queue, settings, center, sounds, watchers.factory()}, logs);
    service->refresh();
    EXPECT_FALSE(service->isFollowing());
    EXPECT_EQ(watchers.made, 0);

    append(logs / "p/s.jsonl", promptLine(start));
    settings.claudeActivity.set(false);
    service->refresh();
    EXPECT_FALSE(service->isFollowing());
    settings.claudeActivity.set(true);
    service->refresh();
    EXPECT_TRUE(working());

    // Off: the wing goes at once and every session is forgotten; on again replays.
    settings.claudeActivity.set(false);
    service->refresh();
    EXPECT_FALSE(working());
    EXPECT_FALSE(watchers.current());
    EXPECT_TRUE(service->tracker().value().working().empty());
    EXPECT_EQ(queue.pendingCount(), 0) << "no expiry tick while stopped";
    settings.claudeActivity.set(true);
    service->refresh();
    EXPECT_TRUE(working());
}

TEST_F(ClaudeActivityServiceTest, AppendedLinesAreReadOnceWhenComplete) {
    started();
    const fs::path log = logs / "p/s.jsonl";
    append(log, promptLine(start));
    const std::string end = endLine(start.adding(20), 20000);
    append(log, end.substr(0, 30));
    append(logs / "p/s.jsonl.tmp", promptLine(start));
    watchers.changed({log, logs / "p/s.jsonl.tmp"});
    EXPECT_TRUE(service->tracker().value().working().empty()) << "batched for 0.25 s";
    queue.advance(0.25);
    EXPECT_TRUE(working());
    EXPECT_EQ(service->tracker().value().working().size(), 1u) << "only .jsonl files count";

    // The rest of a line written in two appends.
    append(log, end.substr(30));
    changed(log);
    EXPECT_FALSE(working());
    EXPECT_EQ(doneText(), "p \u00B7 20 s");
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Glass"});
    changed(log);
    EXPECT_EQ(sounds.played.size(), 1u) << "nothing is read twice";
}

TEST_F(ClaudeActivityServiceTest, TurnLengthsSessionsAndExpiry) {
    started();
    // 14 s finishes silently; 15 s posts the done wing with the sound.
    append(logs / "p/a.jsonl", promptLine(start) + endLine(start.adding(14), 14000));
    changed(logs / "p/a.jsonl");
    EXPECT_FALSE(center.activity("claude.done"));
    EXPECT_TRUE(sounds.played.empty());
    append(logs / "p/b.jsonl", promptLine(start) + endLine(start.adding(15), 15000));
    changed(logs / "p/b.jsonl");
    EXPECT_EQ(doneText(), "p \u00B7 15 s");
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Glass"});
    settings.claudeDoneSound.set(false);
    append(logs / "p/b.jsonl", promptLine(start.adding(16), "/w/q") + endLine(start.adding(40), 24000, "/w/q"));
    changed(logs / "p/b.jsonl");
    EXPECT_EQ(doneText(), "q \u00B7 24 s");
    EXPECT_EQ(sounds.played.size(), 1u);
    queue.advance(10.1);
    EXPECT_FALSE(center.activity("claude.done"));

    // Two sessions: the count and the time since the earlier one.
    const Date noon = queue.now();
    append(logs / "p/c.jsonl", promptLine(noon));
    append(logs / "p/d.jsonl", promptLine(noon.adding(180)));
    watchers.changed({logs / "p/c.jsonl", logs / "p/d.jsonl"});
    queue.advance(0.25);
    ASSERT_TRUE(working());
    EXPECT_EQ(center.activity("claude")->wingWidth, 64);
    EXPECT_EQ(service->workingText(noon.adding(185)), "2 \u00B7 3:05");
    append(logs / "p/c.jsonl", endLine(noon.adding(200), 200000));
    changed(logs / "p/c.jsonl");
    EXPECT_EQ(service->workingText(noon.adding(245)), "1:05");

    // Quiet for more than 1200 s: gone at the next 60 s tick, without a done wing.
    queue.advance(10.1);
    const Date last = noon.adding(180);
    while (working() && queue.now().secondsSince(last) < 2000) queue.advance(1);
    const double quiet = queue.now().secondsSince(last);
    EXPECT_GT(quiet, 1200);
    EXPECT_LE(quiet, 1261);
    EXPECT_FALSE(center.activity("claude.done"));
}

TEST_F(ClaudeActivityServiceTest, LargeAppendsAreReadInCappedSteps) {
    started();
    const fs::path log = logs / "p/s.jsonl";
    append(log, "");
    changed(log);
    std::string bulk;
    while (bulk.size() < 10 * 1024 * 1024) bulk += fillerLine(4096);
    append(log, bulk + promptLine(start));
    watchers.changed({log});
    queue.advance(0.25);
    EXPECT_FALSE(working()) << "4 MiB read";
    queue.advance(0.25);
    EXPECT_FALSE(working()) << "8 MiB read";
    queue.advance(0.25);
    EXPECT_TRUE(working()) << "the rest, without another notification";
}

TEST_F(ClaudeActivityServiceTest, ATruncatedLogIsReadFromItsStartWithoutTheCarriedLine) {
    started();
    const fs::path log = logs / "p/s.jsonl";
    append(log, fillerLine(100) + R"({"type":"user","timestamp":")");
    changed(log);
    std::ofstream(log, std::ios::binary | std::ios::trunc) << promptLine(start);
    changed(log);
    EXPECT_TRUE(working()) << "the first new line decodes on its own";

    // A partial line that never ends is dropped past 4 MiB; the next line still counts.
    const fs::path endless = logs / "p/endless.jsonl";
    append(endless, "");
    changed(endless);
    append(endless, std::string(ClaudeActivityService::kMaxPartialLine + 10, 'x'));
    changed(endless);
    append(endless, "\n" + promptLine(start));
    changed(endless);
    EXPECT_TRUE(service->tracker().value().working().contains("endless"));
}

TEST_F(ClaudeActivityServiceTest, NewProjectFoldersAndOverflow) {
    started();
    // A folder made after start: watched, and what it holds read from byte 0.
    append(logs / "new/s.jsonl", promptLine(start));
    watchers.current()->send({{logs / "new", true, false}});
    queue.advance(0.25);
    EXPECT_TRUE(watchers.current()->folders.contains(logs / "new"));
    EXPECT_TRUE(service->tracker().value().working().contains("s"));

    // Lost events: every known file is read again from where it stopped.
    append(logs / "new/s.jsonl", endLine(start.adding(30), 30000, "/w/new"));
    watchers.current()->send({{{}, false, true}});
    queue.advance(0.25);
    EXPECT_EQ(doneText(), "new \u00B7 30 s");
}

// Real inotify: lines appended by the test reach the wing.
class ClaudeActivityInotifyTest : public ClaudeActivityServiceTest {
protected:
    bool waitForWorking(const std::string& session) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            queue.advance(0.05);
            if (working() && service->tracker().value().working().contains(session)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(ClaudeActivityInotifyTest, AppendsAndNewFoldersPostTheWing) {
    fs::create_directories(logs / "p");
    append(logs / "p/s.jsonl", "");
    service = std::make_unique<ClaudeActivityService>(
        ClaudeActivityService::Backends{queue, settings, center, sounds, InotifyFileWatcher::factory(queue)}, logs);
    service->refresh();
    ASSERT_TRUE(service->isFollowing());

    append(logs / "p/s.jsonl", promptLine(start));
    EXPECT_TRUE(waitForWorking("s"));

    fs::create_directories(logs / "later");
    append(logs / "later/t.jsonl", promptLine(start));
    EXPECT_TRUE(waitForWorking("t"));
}

}  // namespace
