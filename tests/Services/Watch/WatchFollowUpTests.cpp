// What a fired watch does besides its alert: open a file, run a program of
// the Shortcuts folder, start the timer's countdown.

#include "Platform/Fake/LogCapture.h"
#include "tests/Services/Watch/WatchTestBench.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

class WatchFollowUpTest : public ::testing::Test, protected WatchTestBench {
protected:
    bool logged(const LogCapture& logs, const std::string& message) const {
        const auto messages = logs.messages("island");
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    void writeProgram(const std::filesystem::path& path, const std::string& script) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << script;
        ::chmod(path.c_str(), 0755);
    }
};

TEST_F(WatchFollowUpTest, TimerFollowUpStartsAnIdleCountdownOnly) {
    LogCapture logs;
    makeTimers();
    service->perform(WatchFollowUp::startTimer(0), "Render");
    const auto& state = timers->state().value();
    EXPECT_EQ(state.mode, TimerMode::timer);
    EXPECT_EQ(state.countdown.duration, 1);  // the timer's shortest countdown
    EXPECT_TRUE(state.countdown.isRunning());
    EXPECT_TRUE(logged(logs, "watch Render: timer started for 0 s"));

    // Running or paused: left alone.
    service->perform(WatchFollowUp::startTimer(600), "Render");
    EXPECT_EQ(timers->state().value().countdown.duration, 1);
    timers->pauseCountdown();
    service->perform(WatchFollowUp::startTimer(600), "Render");
    EXPECT_TRUE(timers->state().value().countdown.isPaused());
    EXPECT_TRUE(logged(logs, "watch Render: timer already set, not started"));

    // Durations that are no number of seconds start no absurd countdown and log sanely.
    timers->resetCountdown();
    service->perform(WatchFollowUp::startTimer(std::nan("")), "Odd");
    EXPECT_EQ(timers->state().value().countdown.duration, 1);
    EXPECT_TRUE(logged(logs, "watch Odd: timer started for 0 s"));
}

TEST_F(WatchFollowUpTest, OpenFileHandsThePathToTheDesktop) {
    service->perform(WatchFollowUp::openFile("/tmp/report.pdf"), "Export");
    service->perform(WatchFollowUp::openFile(""), "Export");
    EXPECT_EQ(workspace.openedFiles, (std::vector<std::filesystem::path>{"/tmp/report.pdf"}));
}

TEST_F(WatchFollowUpTest, ShortcutsRunFromTheirFolderAndAreLogged) {
    LogCapture logs;
    const std::filesystem::path marker = support / "ran";
    writeProgram(support / "Shortcuts" / "Ping", "#!/bin/sh\necho \"$#\" > '" + marker.string() + "'\n");
    writeProgram(support / "Shortcuts" / "Fail", "#!/bin/sh\nexit 3\n");
    // Names that would leave the folder never run, even where such a program exists.
    writeProgram(support / "escape", "#!/bin/sh\ntouch '" + (support / "escaped").string() + "'\n");

    service->perform(WatchFollowUp::runShortcut("Ping"), "Build");
    service->perform(WatchFollowUp::runShortcut("Fail"), "Build");
    service->perform(WatchFollowUp::runShortcut("Missing"), "Missing");
    for (const std::string& name :
         {std::string("../escape"), std::string(".hidden"), std::string(), std::string("a\0b", 3)})
        service->perform(WatchFollowUp::runShortcut(name), "Bad");

    ASSERT_TRUE(queue.runUntil(
        [&] {
            return logged(logs, "watch Build: shortcut ran") && logged(logs, "watch Build: shortcut failed (3)") &&
                   logged(logs, "watch Missing: shortcut failed (-1)");
        },
        30));
    EXPECT_EQ(readFile("ran"), "0\n");  // no arguments
    EXPECT_FALSE(std::filesystem::exists(support / "escaped"));
    const auto messages = logs.messages("island");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "watch Bad: shortcut failed (-1)"), 4);
}

TEST_F(WatchFollowUpTest, AFiredWatchRunsItsFollowUpWhateverItsSoundAndAlert) {
    makeTimers();
    showWindow(1, "make");
    recognizer.setDefaultText("Render finished");
    RegionWatch watch = watchOf(1, WatchRule::textMatches(std::string(WatchTemplate::donePattern)), "Render");
    watch.outcome = {false, false, WatchFollowUp::startTimer(90)};
    service->add(watch);
    service->setActive(true);
    queue.runDue();
    EXPECT_TRUE(timers->state().value().countdown.isRunning());
    EXPECT_EQ(timers->state().value().countdown.duration, 90);
    EXPECT_TRUE(sounds.played.empty());
}

}  // namespace
