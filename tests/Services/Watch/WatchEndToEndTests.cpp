// The region watches on a private X server with openbox: the real window
// list, Composite capture and Tesseract, watching a fixture window that draws
// a label and a progress bar.

#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/Engines/TesseractTextRecognizer.h"
#include "Platform/Linux/X11CompositeWindowCapture.h"
#include "Platform/Linux/X11WindowList.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Watch/PlatformWatchScreen.h"
#include "Services/Watch/WatchService.h"
#include "tests/Support/LineProgram.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using RunState = WatchService::RunState;

// The fixture program: it answers "ok" to each line once it has taken it.
std::unique_ptr<LineProgram> startFixture(const std::string& display, const fs::path& home, const std::string& title) {
    return std::make_unique<LineProgram>(
        fs::path(TestPaths::bin()) / "korvid-watch-fixture", std::vector<std::string>{title},
        std::map<std::string, std::string>{{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"HOME", home.string()}});
}

class WatchEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(desktop.ready(), desktop.failure());
        REQUIRE_COMPONENT(fs::exists(fs::path(TestPaths::bin()) / "korvid-watch-fixture"),
                          "the watch fixture was not built");
        xdotool = OpenboxDesktop::findProgram("xdotool");
        REQUIRE_COMPONENT(xdotool.has_value(), "needs xdotool (scripts/setup installs it)");
        REQUIRE_COMPONENT(capture.isAvailable(), "the X server has no Composite extension");
        support = desktop.home() / "support";
        fs::create_directories(support);
    }

    // Moves the virtual clock on while the worker thread does the screen work.
    bool pumpUntil(const std::function<bool()>& condition, double realSeconds = 40) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            queue.advance(0.1);
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }

    std::optional<WatchWindow> fixtureWindow(const std::string& title) {
        std::optional<WatchWindow> found;
        eventually(
            [&] {
                if (auto listed = screen.windows(false))
                    for (const auto& w : *listed)
                        if (w.title == title) found = w;
                return found.has_value();
            },
            20s);
        return found;
    }

    WatchService::Status status(const UUID& id) {
        auto it = service->statuses().value().find(id);
        return it == service->statuses().value().end() ? WatchService::Status{RunState::missing, "none", {}, false, {}}
                                                       : it->second;
    }

    OpenboxDesktop desktop;
    X11WindowList windows{desktop.display()};
    X11CompositeWindowCapture capture{desktop.display()};
    TesseractTextRecognizer recognizer{"en_US.UTF-8"};
    FakeWorkspace workspace;
    PlatformWatchScreen screen{windows, capture, recognizer, workspace};
    VirtualMainQueue queue;
    LiveActivityCenter center{queue};
    FakeSoundPlayer sounds;
    fs::path support;
    std::optional<fs::path> xdotool;
    std::unique_ptr<WatchService> service;
};

TEST_F(WatchEndToEndTest, WatchesAWindowThroughCoverMinimiseAndRestart) {
    auto fixture = startFixture(desktop.display(), desktop.home(), "Watch Fixture - 3 items");
    ASSERT_TRUE(fixture->ready());
    const auto window = fixtureWindow("Watch Fixture - 3 items");
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->application);

    WatchService::Backends backends{
        .queue = queue, .activities = center, .screen = screen, .sounds = sounds, .workspace = workspace};
    backends.screenCaptureAllowed = [] { return true; };
    backends.supportFolder = support;
    service = std::make_unique<WatchService>(std::move(backends));

    RegionWatch label;
    label.id.bytes[0] = 1;
    label.name = "Build";
    label.appBundleID = window->application->bundleID;
    label.appName = window->application->name;
    label.windowTitle = *window->title;
    label.windowID = window->windowID;
    label.region = Rect(0, 0, 1, 0.5);
    label.rule = WatchRule::textAppears("done");
    RegionWatch bar = label;
    bar.id.bytes[0] = 2;
    bar.name = "Bar";
    bar.region = Rect(0, 80.0 / 120, 1, 24.0 / 120);
    bar.rule = WatchRule::progressBar(0.99);
    service->add(label);
    service->add(bar);
    service->setActive(true);

    ASSERT_TRUE(pumpUntil([&] { return status(label.id).lastOCR == "Build running"; })) << status(label.id).lastOCR;
    ASSERT_EQ(fixture->ask("bar 0.3"), "ok");
    ASSERT_TRUE(pumpUntil([&] { return status(bar.id).text == "30%"; })) << status(bar.id).text;

    ASSERT_EQ(fixture->ask("label Build DONE"), "ok");
    ASSERT_TRUE(pumpUntil([&] { return status(label.id).matched; })) << status(label.id).lastOCR;
    EXPECT_EQ(status(label.id).lastOCR, "Build DONE");
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Hero"}));
    EXPECT_TRUE(center.activities().count("watch.alert"));

    // A window over the fixture changes nothing: the capture reads the fixture's own pixels.
    desktop.makeWindow(1280, 800, 1, "Cover");
    const double until = queue.now().secondsSince1970 + 6;
    pumpUntil([&] { return queue.now().secondsSince1970 >= until; });
    EXPECT_EQ(status(label.id).state, RunState::watching);
    EXPECT_EQ(status(label.id).lastOCR, "Build DONE");
    EXPECT_EQ(status(bar.id).text, "30%");
    EXPECT_EQ(sounds.played.size(), 1u);

    ChildProcessOptions minimise;
    minimise.executable = *xdotool;
    minimise.arguments = {"windowminimize", std::to_string(window->windowID)};
    minimise.environment = {{"DISPLAY", desktop.display()}};
    std::error_code error;
    auto run = ChildProcess::spawn(minimise, error);
    ASSERT_TRUE(run);
    run->reap();
    ASSERT_TRUE(pumpUntil([&] { return status(label.id).state == RunState::hidden; }));
    EXPECT_EQ(status(label.id).text, "Hidden");

    // Closed and started again under another id and title: found by the title's beginning.
    fixture.reset();
    ASSERT_TRUE(pumpUntil([&] { return status(label.id).state == RunState::missing; }));
    fixture = startFixture(desktop.display(), desktop.home(), "Watch Fixture - 4 items");
    ASSERT_TRUE(fixture->ready());
    // The first samples of the new window may come before it has drawn its label.
    EXPECT_TRUE(pumpUntil([&] {
        const auto now = status(label.id);
        return now.state == RunState::watching && now.lastOCR == "Build running";
    })) << "state "
        << static_cast<int>(status(label.id).state) << ", read \"" << status(label.id).lastOCR << "\"";
    service.reset();
}

}  // namespace
