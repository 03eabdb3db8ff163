// The settings window and the shortcut recorder on a private desktop (Xvfb
// with openbox), driven with xdotool like a user: the window is opened twice,
// a shortcut is recorded from real key presses, and the next press of it
// reaches its handler through the real X11 grab.

#include "Platform/Linux/ChildProcess.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SettingsOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(desktop.ready(), desktop.failure());
        REQUIRE_COMPONENT(TestComponents::findProgram("xdotool"), "needs xdotool (scripts/setup installs it)");
        events = desktop.home() / "events.txt";
        ChildProcessOptions options;
        options.executable = fs::path(TestPaths::bin()) / "korvid-settings-x11-helper";
        options.arguments = {events.string()};
        options.environment = {{"DISPLAY", desktop.display()},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"HOME", desktop.home().string()},
                               {"XDG_CONFIG_HOME", (desktop.home() / "config").string()},
                               {"XDG_RUNTIME_DIR", desktop.home().string()}};
        options.input = ChildProcessOptions::Stream::pipe;
        std::error_code error;
        helper = ChildProcess::spawn(options, error);
        ASSERT_TRUE(helper) << error.message();
        ASSERT_TRUE(seen("ready")) << "the helper did not start";
    }

    void TearDown() override {
        if (!helper) return;
        helper->input().reset();  // the helper ends with its input
        helper->reap();
    }

    void send(const std::string& command) {
        const std::string line = command + "\n";
        ASSERT_EQ(::write(helper->input().get(), line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> all;
        std::ifstream in(events);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    }
    // Waits until the helper reported `line` (`count` times).
    bool seen(const std::string& line, long count = 1) const {
        return eventually(
            [&] {
                const auto all = lines();
                return std::count(all.begin(), all.end(), line) >= count;
            },
            20s);
    }

    // Runs xdotool on the private desktop and returns what it printed.
    std::string xdotool(std::vector<std::string> arguments) {
        ChildProcessOptions options;
        options.executable = *TestComponents::findProgram("xdotool");
        options.arguments = std::move(arguments);
        options.environment = {{"DISPLAY", desktop.display()}};
        options.output = ChildProcessOptions::Stream::pipe;
        std::error_code error;
        auto tool = ChildProcess::spawn(options, error);
        if (!tool) return {};
        // Its few lines fit the pipe: read once it has ended.
        tool->reap();
        std::string out;
        char chunk[256];
        for (ssize_t n; (n = ::read(tool->output().get(), chunk, sizeof chunk)) > 0;)
            out.append(chunk, static_cast<size_t>(n));
        return out;
    }

    OpenboxDesktop desktop;
    fs::path events;
    std::unique_ptr<ChildProcess> helper;
};

TEST_F(SettingsOnX11, OneWindowAndARecordedShortcutThatWorksAtOnce) {
    send("show");
    send("show");
    ASSERT_TRUE(seen("shown", 2));
    std::string found;
    EXPECT_TRUE(eventually(
        [&] {
            found = xdotool({"search", "--onlyvisible", "--name", "Korvid Settings"});
            return !found.empty();
        },
        20s));
    EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 1) << found;

    send("record clipboardHistory");
    ASSERT_TRUE(seen("recording"));
    // The window has the keyboard once openbox has given it the focus.
    const std::string window = found.substr(0, found.find('\n'));
    ASSERT_TRUE(eventually(
        [&] {
            xdotool({"windowactivate", "--sync", window});
            return xdotool({"getactivewindow"}) == window + "\n";
        },
        20s));
    xdotool({"key", "ctrl+alt+space"});
    ASSERT_TRUE(seen(R"(stored clipboardHistory {"keyCode":49,"modifiers":3})")) << ::testing::PrintToString(lines());
    ASSERT_TRUE(seen("registered clipboardHistory ok"));

    // Recording has ended: the same keys now go to the global shortcut.
    xdotool({"key", "ctrl+alt+space"});
    EXPECT_TRUE(seen("pressed clipboardHistory")) << ::testing::PrintToString(lines());
}

}  // namespace
