// The real Korvid program on a private desktop (Xvfb 1920x1080 with openbox),
// driven with xdotool like a user, and watched through its probe file.

#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/Support/Xdotool.h"
#include "tests/TestComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

double wallClock() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class KorvidOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(desktop.ready(), desktop.failure());
        REQUIRE_COMPONENT(TestComponents::findProgram("xdotool"), "needs xdotool (scripts/setup installs it)");
        probe = desktop.home() / "probe.jsonl";
        // A returning user: no first-run window over the desktop.
        JsonUserDefaults(desktop.home() / "config" / "Korvid" / "defaults.json").set("OnboardingCompleted", true);

        ChildProcessOptions options;
        options.executable = fs::path(KORVID_BIN_DIR) / "Korvid";
        options.environment = {{"DISPLAY", desktop.display()},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"HOME", desktop.home().string()},
                               {"XDG_CONFIG_HOME", (desktop.home() / "config").string()},
                               {"XDG_DATA_HOME", (desktop.home() / "data").string()},
                               {"XDG_CACHE_HOME", (desktop.home() / "cache").string()},
                               {"KORVID_SUPPORT_DIR", (desktop.home() / "support").string()},
                               {"KORVID_PROBE_FILE", probe.string()}};
        std::error_code error;
        korvid = ChildProcess::spawn(options, error);
        ASSERT_TRUE(korvid) << error.message();
        ASSERT_TRUE(next([](const json& r) { return r["kind"] == "relocate"; })) << "Korvid never placed the island";
    }

    void TearDown() override {
        // A quit of its own, so that Korvid stops its helpers (countwell writes
        // into the private home) before the desktop removes that home.
        if (korvid && korvid->signal(SIGTERM)) korvid->reapWithin(20);
    }

    // Runs xdotool on the private desktop.
    void xdotool(std::vector<std::string> arguments) { ASSERT_TRUE(Xdotool::run(desktop.display(), std::move(arguments))); }

    std::vector<json> records() const {
        std::vector<json> all;
        std::ifstream in(probe);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line.back() == '}') all.push_back(json::parse(line));
        return all;
    }

    // The first record after those already seen that matches; waits for it.
    std::optional<json> next(const std::function<bool(const json&)>& matches) {
        std::optional<json> found;
        OpenboxDesktop::eventually([&] {
            const auto all = records();
            for (size_t i = seen; i < all.size(); ++i)
                if (matches(all[i])) {
                    found = all[i];
                    seen = i + 1;
                    return true;
                }
            return false;
        });
        return found;
    }

    std::optional<json> nextEvent(const std::string& event) {
        return next([&](const json& r) { return r["kind"] == "event" && r.value("event", "") == event; });
    }

    OpenboxDesktop desktop{"1920x1080x24"};
    fs::path probe;
    std::unique_ptr<ChildProcess> korvid;
    size_t seen = 0;
};

std::vector<double> rect(const json& record) { return record["silhouette"].get<std::vector<double>>(); }

TEST_F(KorvidOnX11, HoverOpensAndClosesTheIslandAndAClickPinsItOpen) {
    // The open and close delays themselves are checked on the virtual clock
    // (IslandControllerInputTests); here the real program must take the same steps.
    xdotool({"mousemove", "960", "10"});
    const auto opened = nextEvent("hoverOpenElapsed");
    ASSERT_TRUE(opened) << "the island did not open on hover";
    EXPECT_EQ((*opened)["from"], "compact");
    EXPECT_EQ((*opened)["to"], "expanded");
    EXPECT_EQ((*opened)["transition"], "reveal");
    EXPECT_EQ((*opened)["section"], "home");
    EXPECT_EQ(rect(*opened), (std::vector<double>{740, 953, 440, 124}));

    xdotool({"mousemove", "960", "600"});
    const auto closed = nextEvent("hoverCloseElapsed");
    ASSERT_TRUE(closed) << "the island did not close when the pointer left";
    EXPECT_EQ((*closed)["to"], "compact");
    EXPECT_EQ((*closed)["transition"], "dismiss");

    xdotool({"mousemove", "960", "8", "click", "1"});
    const auto clicked = nextEvent("click");
    ASSERT_TRUE(clicked) << "a click on the island was not seen";
    EXPECT_EQ((*clicked)["from"], "compact");
    EXPECT_EQ((*clicked)["to"], "full");
    EXPECT_EQ((*clicked)["pinned"], true);
    EXPECT_EQ(rect(*clicked), (std::vector<double>{720, 885, 480, 192}));
    // The section buttons pop out while the outline grows; they are there once it rests.
    ASSERT_TRUE(next([](const json& r) { return r["kind"] == "settled" && r["to"] == "full"; }));

    // The pinned island takes the keyboard from the next click on it: here the
    // second section button in the row under the full home island (24-point
    // buttons, 6 apart).
    xdotool({"mousemove", "795", "214", "click", "1"});
    const auto selected = nextEvent("selectSection(\"music\")");
    ASSERT_TRUE(selected) << "the section button under the island did not select its section";
    EXPECT_EQ((*selected)["to"], "full");

    // Sideways scrolling over the header pages through the sections; Escape closes.
    xdotool({"mousemove", "960", "15", "click", "--repeat", "6", "--delay", "0", "6"});
    const auto paged = next([](const json& r) {
        return r["kind"] == "event" && (r["event"] == "pageNext" || r["event"] == "pagePrevious");
    });
    ASSERT_TRUE(paged) << "scrolling sideways over the header did not change the section";
    EXPECT_NE((*paged)["section"], "music");
    xdotool({"key", "Escape"});
    const auto escaped = nextEvent("escape");
    ASSERT_TRUE(escaped) << "Escape did not reach the pinned island";
    EXPECT_EQ((*escaped)["to"], "compact");
}

TEST_F(KorvidOnX11, AWindowGoingFullscreenConcealsTheIslandUntilItGoes) {
    // Another application's window in front, then made fullscreen (as its F11 key would).
    const unsigned long window = desktop.makeWindow(800, 600, ::getpid() + 1, "player");
    const double fullscreenAt = wallClock();
    desktop.setFullscreen(window, true);
    const auto concealed = nextEvent("conceal");
    ASSERT_TRUE(concealed) << "the island stayed over the fullscreen window";
    EXPECT_EQ((*concealed)["to"], "hidden");
    EXPECT_GE((*concealed)["time"].get<double>() - fullscreenAt, 0.6) << "concealed before the window stayed 0.6 s";

    XDestroyWindow(desktop.client(), window);
    XSync(desktop.client(), False);
    const auto shown = nextEvent("unconceal");
    ASSERT_TRUE(shown) << "the island did not come back after the fullscreen window went";
    EXPECT_EQ((*shown)["to"], "compact");
}

}  // namespace
