#include "IslandCore/Watch/WatchWindowSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

WatchWindow window(std::uint32_t id, std::optional<std::string> title, std::optional<std::string> app,
                   std::string appName = "") {
    WatchWindow w;
    w.windowID = id;
    w.title = std::move(title);
    w.frame = Rect(0, 0, 800, 600);
    if (app) w.application = WatchWindow::Application{*app, appName.empty() ? *app : appName};
    return w;
}

RegionWatch watchOf(std::uint32_t id, std::optional<std::string> app, std::string title) {
    RegionWatch w;
    w.windowID = id;
    w.appBundleID = std::move(app);
    w.windowTitle = std::move(title);
    return w;
}

TEST(WatchWindowSupportTest, MatchingPasses) {
    const std::vector<WatchWindow> windows{
        window(1, "Downloads - 4 items", "files"), window(2, "Other", "files"),
        window(3, std::nullopt, "files"),          window(4, "Mailbox", "mail"),
        window(5, "Loose", std::nullopt),          window(6, "Cafe\u0301", "files"),
    };
    const struct {
        const char* name;
        RegionWatch watch;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"id first", watchOf(2, "files", "Downloads - 4 items"), 1},
        {"reused id of another application is not it", watchOf(4, "files", "Other"), 1},
        {"id alone for a watch without application", watchOf(4, std::nullopt, "x"), 3},
        {"same title", watchOf(99, "files", "Other"), 1},
        {"title prefix of 12 characters", watchOf(99, "files", "Downloads - 3 items"), 0},
        {"short stored title", watchOf(99, "mail", "Mail"), 3},
        {"empty stored title takes the untitled window", watchOf(99, "files", ""), 2},
        {"no application matches only windows without one", watchOf(99, std::nullopt, "Loose"), 4},
        {"canonical equivalence", watchOf(99, "files", "Caf\u00e9"), 5},
        {"case matters", watchOf(99, "files", "other"), std::nullopt},
        {"unknown application", watchOf(99, "none", "Other"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WatchWindowSupport::match(windows, c.watch), c.expected) << c.name;
}

TEST(WatchWindowSupportTest, CaptureGeometry) {
    const struct {
        const char* name;
        Size frame;
        Rect region;
        double scale;
        std::optional<Rect> source;
        int64_t w, h;
    } cases[] = {
        {"scale 2", {800, 600}, Rect(0.25, 0.5, 0.5, 0.1), 2, Rect(200, 300, 400, 60), 800, 120},
        {"zero size becomes 4 points", {800, 600}, Rect(0.5, 0.5, 0, 0), 2, Rect(400, 300, 4, 4), 8, 8},
        {"cut at the right edge", {800, 600}, Rect(0.9, 0.0, 0.5, 0.5), 1, Rect(720, 0, 80, 300), 80, 300},
        {"no larger than the window", {100, 50}, Rect(-1, -1, 3, 3), 1, Rect(0, 0, 100, 50), 100, 50},
        {"outside the window moves in", {100, 50}, Rect(2, 2, 0.01, 0.01), 1, Rect(96, 46, 4, 4), 4, 4},
        {"not finite", {800, 600}, Rect(NAN, 0, 1, 1), 1, std::nullopt, 0, 0},
        {"infinite size", {800, 600}, Rect(0, 0, INFINITY, 1), 1, std::nullopt, 0, 0},
        {"window without area", {0, 600}, Rect(0, 0, 1, 1), 1, std::nullopt, 0, 0},
        {"absurd scale", {800, 600}, Rect(0, 0, 1, 1), 1e300, std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        const auto g = WatchWindowSupport::captureGeometry(c.frame, c.region, c.scale);
        ASSERT_EQ(g.has_value(), c.source.has_value()) << c.name;
        if (!g) continue;
        EXPECT_EQ(g->source, *c.source) << c.name;
        EXPECT_EQ(g->pixelWidth, c.w) << c.name;
        EXPECT_EQ(g->pixelHeight, c.h) << c.name;
    }
}

TEST(WatchWindowSupportTest, ScaledSizes) {
    const struct {
        int w, h, ew, eh;
    } cases[] = {{200, 100, 200, 100}, {1000, 10, 400, 4}, {1000, 1, 400, 1}, {539, 100, 399, 74}, {0, 0, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(WatchWindowSupport::scaledSize(c.w, c.h, 400), std::make_pair(c.ew, c.eh)) << c.w << "x" << c.h;
}

TEST(WatchWindowSupportTest, PickableWindows) {
    auto sized = [](WatchWindow w, double width, double height, int64_t layer = 0) {
        w.frame = Rect(0, 0, width, height);
        w.layer = layer;
        return w;
    };
    const std::vector<WatchWindow> windows{
        sized(window(1, "Zed 1", "zed", "Zed"), 800, 600),        sized(window(2, "alpha", "alpha", "alpha"), 800, 600),
        sized(window(3, "Zed 2", "zed", "Zed"), 800, 600),        sized(window(4, "No app", std::nullopt), 800, 600),
        sized(window(5, "Narrow", "zed", "Zed"), 80, 600),        sized(window(6, "Low", "zed", "Zed"), 800, 60),
        sized(window(7, "Dialog", "zed", "Zed"), 800, 600, 3),    sized(window(8, "", "zed", "Zed"), 800, 600),
        sized(window(9, "Island", "korvid", "Korvid"), 800, 600),
    };
    std::vector<std::uint32_t> ids;
    for (const auto& w : WatchWindowSupport::pickable(windows, "korvid")) ids.push_back(w.windowID);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{4, 1, 3, 2}));
}

}  // namespace
