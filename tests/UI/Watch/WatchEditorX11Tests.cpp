// The watch editor end to end on a private X server with openbox: the editor
// host wires the real window list, Composite capture and Tesseract; xdotool
// clicks "Start from scratch", picks the fixture window, drags over its
// label on the canvas, types the text and presses Return; watches.json then
// holds the watch.

#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/X11WindowList.h"
#include "tests/Support/LineProgram.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Watch Fixture - 3 items";

// The programs' answers may wait for the editor's screen work.
constexpr std::chrono::seconds kAnswerLimit{30};

std::vector<double> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> out;
    double value = 0;
    while (in >> value) out.push_back(value);
    return out;
}

class WatchEditorX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(desktop.ready(), desktop.failure());
        for (const char* program : {"korvid-watch-fixture", "korvid-watch-editor-host"})
            REQUIRE_COMPONENT(fs::exists(fs::path(TestPaths::bin()) / program),
                              std::string(program) + " was not built");
        xdotool = OpenboxDesktop::findProgram("xdotool");
        REQUIRE_COMPONENT(xdotool.has_value(), "needs xdotool (scripts/setup installs it)");
    }

    // Runs xdotool with the arguments; its output.
    std::string run(std::vector<std::string> arguments) {
        ChildProcessOptions options;
        options.executable = *xdotool;
        options.arguments = std::move(arguments);
        options.environment = {{"DISPLAY", desktop.display()}};
        options.output = ChildProcessOptions::Stream::pipe;
        std::error_code error;
        auto child = ChildProcess::spawn(options, error);
        if (!child) return {};
        // The pipe does not block: read as it comes until xdotool closes it.
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{child->output().get(), POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(child->output().get(), buffer, sizeof buffer);
            if (n == 0) break;
            if (n > 0) out.append(buffer, static_cast<size_t>(n));
        }
        child->reap();
        return out;
    }

    // Asks until the answer is not "none".
    std::string await(LineProgram& host, const std::string& question) {
        std::string answer;
        eventually(
            [&] {
                answer = host.ask(question);
                return !answer.empty() && answer != "none";
            },
            20s);
        return answer;
    }

    OpenboxDesktop desktop;
    std::optional<fs::path> xdotool;
};

TEST_F(WatchEditorX11Test, PicksAWindowDrawsTheRegionAndStartsTheWatch) {
    const std::map<std::string, std::string> common = {
        {"DISPLAY", desktop.display()}, {"QT_QPA_PLATFORM", "xcb"}, {"HOME", desktop.home().string()}};
    LineProgram fixture(fs::path(TestPaths::bin()) / "korvid-watch-fixture", {kTitle}, common, kAnswerLimit);
    ASSERT_TRUE(fixture.ready());
    ASSERT_EQ(fixture.ask("label Build DONE"), "ok");

    auto hostEnvironment = common;
    hostEnvironment["XDG_DATA_HOME"] = (desktop.home() / "data").string();
    hostEnvironment["XDG_CONFIG_HOME"] = (desktop.home() / "config").string();
    hostEnvironment["XDG_SESSION_TYPE"] = "x11";
    hostEnvironment["LSAN_OPTIONS"] = "detect_leaks=0";
    LineProgram host(fs::path(TestPaths::bin()) / "korvid-watch-editor-host", {}, hostEnvironment, kAnswerLimit);
    ASSERT_TRUE(host.ready());

    const auto click = [&](const std::string& where) {
        const auto p = numbers(where);
        ASSERT_GE(p.size(), 2u) << where;
        run({"mousemove", "--sync", std::to_string(static_cast<int>(p[0])), std::to_string(static_cast<int>(p[1])),
             "click", "1"});
    };
    click(await(host, "where scratch"));
    const std::string target = await(host, std::string("where window ") + kTitle);
    // The list offers the desktop's windows, the editor's own window never.
    const std::string own = host.ask("own window");
    const std::string offered = host.ask("windows");
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(("|" + offered + "|").find("|" + own + "|"), std::string::npos) << own << " in " << offered;
    click(target);

    // The still shows the fixture window (400 × 120): drag over its label, the upper half.
    const auto still = numbers(await(host, "where still"));
    ASSERT_EQ(still.size(), 4u);
    const double x = still[0], y = still[1], w = still[2], h = still[3];
    const int fromX = static_cast<int>(x + w * 0.01), fromY = static_cast<int>(y + h * 0.04);
    const int toX = static_cast<int>(x + w * 0.8), toY = static_cast<int>(y + h * 0.46);
    run({"mousemove", "--sync", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"});
    run({"mousemove", "--sync", std::to_string((fromX + toX) / 2), std::to_string((fromY + toY) / 2)});
    run({"mousemove", "--sync", std::to_string(toX), std::to_string(toY), "mouseup", "1"});

    // A click can miss while the editor still lays itself out on a loaded
    // machine; the text is typed once the field has the focus.
    ASSERT_TRUE(eventually(
        [&] {
            click(await(host, "where text"));
            return host.ask("text focused") == "yes";
        },
        20s))
        << "the text field never took the focus";
    run({"type", "--delay", "40", "done"});
    // The preview reads the region's text once the typing settled, after the
    // proposal's reading of the new region: seconds on an idle machine under
    // the sanitizers, more than a minute with eight desktops sharing two
    // cores. This waits for the reading; its speed is not what is tested.
    std::string preview;
    const bool matches = eventually(
        [&] {
            preview = host.ask("preview");
            return preview.find("matches now") != std::string::npos;
        },
        std::chrono::seconds(150));
    ASSERT_TRUE(matches) << "preview: \"" << preview << "\", text: \"" << host.ask("text") << "\"";
    EXPECT_NE(preview.find("\u201CBuild DONE\u201D"), std::string::npos) << preview;
    run({"key", "Return"});

    const fs::path file = desktop.home() / "data" / "Korvid" / "watches.json";
    nlohmann::json stored;
    ASSERT_TRUE(eventually(
        [&] {
            std::ifstream in(file);
            stored = nlohmann::json::parse(in, nullptr, false);
            return stored.is_array() && stored.size() == 1;
        },
        20s))
        << file;
    const nlohmann::json& watch = stored[0];

    // The fixture as the window list sees it: its id and WM_CLASS.
    X11WindowList windows(desktop.display());
    std::optional<WindowInfo> fixtureInfo;
    for (const WindowInfo& info : windows.allWindows().value_or(std::vector<WindowInfo>{}))
        if (info.title == kTitle) fixtureInfo = info;
    ASSERT_TRUE(fixtureInfo);
    const std::string searched = run({"search", "--name", kTitle});
    ASSERT_FALSE(searched.empty());
    EXPECT_EQ(watch["windowID"].get<std::uint64_t>(), std::stoull(searched)) << searched;
    EXPECT_EQ(watch["windowID"].get<std::uint64_t>(), fixtureInfo->sample.id);
    EXPECT_EQ(watch["appBundleID"], fixtureInfo->windowClass);
    EXPECT_EQ(watch["windowTitle"], kTitle);
    EXPECT_EQ(watch["rule"], nlohmann::json::parse(R"({"textAppears":{"_0":"done"}})"));
    EXPECT_EQ(watch["enabled"], true);
    const auto& region = watch["region"];
    const double pixel = 1.0 / std::min(w, h);
    EXPECT_NEAR(region[0][0].get<double>(), (fromX - x) / w, pixel + 1.0 / w);
    EXPECT_NEAR(region[0][1].get<double>(), (fromY - y) / h, pixel + 1.0 / h);
    EXPECT_NEAR(region[1][0].get<double>(), (toX - fromX) / w, 2.0 / w);
    EXPECT_NEAR(region[1][1].get<double>(), (toY - fromY) / h, 2.0 / h);
}

}  // namespace
