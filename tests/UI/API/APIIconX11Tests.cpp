// The local API's own example posted to the real Korvid program as
// docs/API.md shows it, on a private desktop (Xvfb 1920x1080 with openbox,
// black, at two text scales, with and without a compositing manager), and
// read back from the screen: the icon in the ring of the activity's left
// wing is the icon the symbol table draws for the example's name, not the
// fallback square.

#include "Island/WingViews.h"
#include "Platform/Crypto.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "UI/Components/SymbolTable.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/Support/XScreenCapture.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"
#include "tests/UI/RenderSupport.h"
#include "tests/nowplaying/TestProcess.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kClientID = "5A0C2E11-7B3D-4C9A-8F21-6D4E3B2A1C90";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The activity docs/API.md puts as its example: the path and the body.
struct Example {
    std::string path, body;
};

std::optional<Example> documentedActivity() {
    const std::string document = readFile(fs::path(TestPaths::source()) / "docs" / "API.md");
    static const std::regex put(R"(curl -s -X PUT \$api(/v1/activities/[a-z]+) -H "\$auth" \\\s*--data '([^']+)')");
    std::smatch found;
    if (!std::regex_search(document, found, put)) return std::nullopt;
    return Example{found[1].str(), found[2].str()};
}

// How strongly a pixel shows the example's amber tint (#FFB000) rather
// than black or the ring's grey track: 0 to 1.
double amber(std::uint32_t pixel) {
    const int red = int((pixel >> 16) & 0xFF), blue = int(pixel & 0xFF);
    return std::clamp((red - blue) / 255.0, 0.0, 1.0);
}

struct Desk {
    const char* name;
    int dpi;
    bool compositor;
};

class APIIconOnX11 : public ::testing::TestWithParam<Desk> {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(TestComponents::findProgram("openbox"),
                          "openbox is not installed (scripts/setup installs it)");
        REQUIRE_COMPONENT(TestComponents::findProgram("curl"), "curl is not installed (scripts/setup installs it)");
        desktop = std::make_unique<OpenboxDesktop>("1920x1080x24");
        REQUIRE_COMPONENT(desktop->ready(), "no private X desktop: " + desktop->failure());

        // The desktop's text scale, as a settings daemon publishes it, on a
        // black desktop: whatever is lit at the top of the screen is the island's.
        Display* display = desktop->client();
        const Window root = DefaultRootWindow(display);
        const std::string resources = "Xft.dpi:\t" + std::to_string(GetParam().dpi) + "\n";
        XChangeProperty(display, root, XInternAtom(display, "RESOURCE_MANAGER", False), XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
        XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
        XClearWindow(display, root);
        // The compositor draws the desktop from the wallpaper a setter names.
        Pixmap wallpaper = XCreatePixmap(display, root, 1, 1, unsigned(DefaultDepth(display, DefaultScreen(display))));
        GC gc = XCreateGC(display, wallpaper, 0, nullptr);
        XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
        XFillRectangle(display, wallpaper, gc, 0, 0, 1, 1);
        XFreeGC(display, gc);
        XChangeProperty(display, root, XInternAtom(display, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&wallpaper), 1);
        XSync(display, False);
        if (GetParam().compositor)
            REQUIRE_COMPONENT(desktop->startCompositor(true), "xcompmgr -c did not start (scripts/setup installs it)");

        // A returning user who allowed one program its live activities: the API is on.
        const fs::path home = desktop->home();
        JsonUserDefaults(home / "config" / "Korvid" / "defaults.json").set("OnboardingCompleted", true);
        fs::create_directories(support());
        const json client{{"id", kClientID},
                          {"name", "Build watcher"},
                          {"tokenHash", Crypto::sha256Hex(token)},
                          {"scopes", {"activities"}},
                          {"created", 1767225600.0}};
        std::ofstream(support() / "api-clients.json") << json::array({client}).dump();

        korvid = std::make_unique<TestProcess>(
            std::vector<std::string>{std::string(TestPaths::bin()) + "/Korvid"},
            std::map<std::string, std::optional<std::string>>{{"DISPLAY", desktop->display()},
                                                              {"QT_QPA_PLATFORM", "xcb"},
                                                              {"QT_SCALE_FACTOR", std::nullopt},
                                                              {"LSAN_OPTIONS", TestPaths::lsanOptions()},
                                                              {"HOME", home.string()},
                                                              {"XDG_CONFIG_HOME", (home / "config").string()},
                                                              {"XDG_DATA_HOME", (home / "data").string()},
                                                              {"XDG_CACHE_HOME", (home / "cache").string()},
                                                              {"XDG_STATE_HOME", (home / "state").string()},
                                                              {"KORVID_PROBE_FILE", (home / "probe.jsonl").string()}});
        ASSERT_TRUE(korvid->started());
        ASSERT_TRUE(eventually(
            [&] { return json::parse(readFile(support() / "api.json"), nullptr, false).contains("port"); }, 60s))
            << "Korvid never wrote api.json";
        base = "http://127.0.0.1:" + std::to_string(json::parse(readFile(support() / "api.json"))["port"].get<int>());
    }

    void TearDown() override {
        // Its own quit, so that it stops its helpers before the desktop removes the home.
        if (korvid && korvid->started() && ::kill(korvid->pid(), SIGTERM) == 0) korvid->wait(30s);
    }

    fs::path support() const { return desktop->home() / "data" / "Korvid"; }

    // The HTTP status of the request, sent with curl as the document does.
    int put(const std::string& path, const std::string& body) const {
        const auto result = runProgram({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-X", "PUT", base + path,
                                        "-H", "Authorization: Bearer " + token, "--data", body},
                                       {}, 30s);
        return result ? std::atoi(result->output.c_str()) : 0;
    }

    // Whether the probe saw the compact wings show the activity `wingID`.
    bool wingsShow(const std::string& wingID) const {
        std::ifstream in(desktop->home() / "probe.jsonl");
        for (std::string line; std::getline(in, line);) {
            const json record = json::parse(line, nullptr, false);
            if (record.is_object() && record.value("kind", "") == "activity" && record.value("section", "") == wingID)
                return true;
        }
        return false;
    }

    // The top left of the screen, up to the island's middle (the left wing),
    // once something is lit there and two reads 80 ms apart agree.
    XScreenCapture settledLeftWing() const {
        const ScreenBox area{0, 0, 960, 160};
        const auto lit = [](std::uint32_t pixel) { return pixel != 0; };
        XScreenCapture shot(desktop->client(), area);
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(80ms);
            XScreenCapture again(desktop->client(), area);
            if (again == shot && shot.count(lit) > 0) break;
            shot = std::move(again);
        }
        return shot;
    }

    const std::string token = "kor_" + std::string(43, 'B');
    std::unique_ptr<OpenboxDesktop> desktop;
    std::unique_ptr<TestProcess> korvid;
    std::string base;
};

// How far the screen around `center` is from `symbol` drawn there (the sum of
// the differences in coverage), at the best of the offsets a pixel's rounding
// allows.
double distance(const XScreenCapture& shot, QPoint center, const QImage& symbol) {
    double best = std::numeric_limits<double>::max();
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int left = center.x() - symbol.width() / 2 + dx, top = center.y() - symbol.height() / 2 + dy;
            double sum = 0;
            for (int y = 0; y < symbol.height(); ++y)
                for (int x = 0; x < symbol.width(); ++x)
                    sum += std::abs(amber(shot.at(left + x, top + y)) - qAlpha(symbol.pixel(x, y)) / 255.0);
            best = std::min(best, sum);
        }
    return best;
}

TEST_P(APIIconOnX11, theDocumentsExampleIconIsDrawnInItsWingNotThePlaceholder) {
    const std::optional<Example> example = documentedActivity();
    ASSERT_TRUE(example) << "docs/API.md shows no activity put with curl";
    const json body = json::parse(example->body);
    const std::string icon = body["icon"];
    ASSERT_EQ(put(example->path, example->body), 201) << example->body;
    const std::string wingID = std::string("api.") + kClientID + "." + fs::path(example->path).filename().string();
    ASSERT_TRUE(eventually([&] { return wingsShow(wingID); }, 30s)) << "the island never showed " << wingID;

    const XScreenCapture shot = settledLeftWing();
    ASSERT_TRUE(shot.valid());
    // The left wing's ring: everything lit left of the island's middle.
    const auto ring = shot.bounds([](std::uint32_t pixel) { return pixel != 0; });
    ASSERT_TRUE(ring) << "nothing drawn left of the island's middle";
    QImage picture(shot.width(), shot.height(), QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) picture.setPixel(x, y, shot.at(x, y));
    RenderSupport::save(picture.copy(ring->x - 20, ring->y - 10, ring->width + 40, ring->height + 20)
                            .scaled((ring->width + 40) * 8, (ring->height + 20) * 8),
                        std::string("api-icon-x11-") + GetParam().name);

    const double ratio = GetParam().dpi / 96.0;
    EXPECT_NEAR(ring->width, WingRing::diameter * ratio, 3) << "the lit area is not the ring alone";
    const QColor tint(QString::fromStdString(body["tint"].get<std::string>()));
    const QImage drawn = SymbolTable::image(icon, WingRing::symbolSize, tint, ratio);
    const QImage placeholder = SymbolTable::image("no.such.symbol", WingRing::symbolSize, tint, ratio);
    const QPoint center(ring->midX(), ring->midY());
    const double toDrawn = distance(shot, center, drawn), toPlaceholder = distance(shot, center, placeholder);
    std::cout << GetParam().name << ": difference " << toDrawn << " from \"" << icon << "\", " << toPlaceholder
              << " from the placeholder\n";
    EXPECT_LT(toDrawn, toPlaceholder * 0.6)
        << "the wing shows the placeholder for \"" << icon << "\" (difference " << toDrawn << " from its icon, "
        << toPlaceholder << " from the placeholder)";
}

INSTANTIATE_TEST_SUITE_P(Desks, APIIconOnX11,
                         ::testing::Values(Desk{"Plain", 96, false}, Desk{"Text150WithShadows", 144, true}),
                         [](const ::testing::TestParamInfo<Desk>& desk) { return std::string(desk.param.name); });

}  // namespace
