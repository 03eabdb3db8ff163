// The closed island while a compositing manager comes and goes: a private
// Xvfb (1920x1080) with openbox and a white desktop, the IslandPreview
// program showing the compact island at the text scales a desktop sets
// through Xft.dpi, and xcompmgr -c (which draws soft shadows under windows)
// started and killed under it. After each step the screen is read back: the
// only thing not white at the top of the screen is the island's outline.

#include "tests/Support/Eventually.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/Support/XScreenCapture.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"
#include "tests/UI/RenderSupport.h"
#include "tests/nowplaying/TestProcess.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr std::uint32_t kWhite = 0xFFFFFF;

bool isMark(std::uint32_t pixel) { return pixel != kWhite; }

// A white window of the test's own, low on the screen and far from the
// island: a compositor that draws shadows draws one round it, so its edge
// tells whether the screen on show is the compositor's.
constexpr ScreenBox kMarker{200, 800, 240, 120};
// The band round the marker where its shadow falls.
constexpr ScreenBox kMarkerShadow{kMarker.x - 30, kMarker.y - 30, kMarker.width + 60, kMarker.height + 60};

QImage picture(const XScreenCapture& shot) {
    QImage image(shot.width(), shot.height(), QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) image.setPixel(x, y, 0xFF000000u | shot.at(shot.x() + x, shot.y() + y));
    return image;
}

struct Desk {
    const char* name;
    int dpi;  // Xft.dpi: the desktop's text scale (96 is 100 %)
    bool compositorFirst;  // a compositor runs before the island starts
};

void PrintTo(const Desk& desk, std::ostream* out) { *out << desk.name; }

class IslandUnderAChangingCompositor : public ::testing::TestWithParam<Desk> {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(TestComponents::findProgram("openbox"),
                          "openbox is not installed (scripts/setup installs it)");
        REQUIRE_COMPONENT(TestComponents::findProgram("xcompmgr"),
                          "xcompmgr is not installed (scripts/setup installs it)");
        desktop = std::make_unique<OpenboxDesktop>("1920x1080x24");
        REQUIRE_COMPONENT(desktop->ready(), "no private X desktop: " + desktop->failure());
        desktop->setTextScale(GetParam().dpi);
        // Whatever is not white is drawn by a window.
        desktop->setWallpaper(kWhite);
        // The marker, unmanaged: the window manager draws no frame round it.
        Display* display = desktop->client();
        const Window root = DefaultRootWindow(display);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = kWhite;
        const Window marker =
            XCreateWindow(display, root, kMarker.x, kMarker.y, unsigned(kMarker.width), unsigned(kMarker.height), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(display, marker);
        XSync(display, False);

        if (GetParam().compositorFirst) setCompositor(true, "before the island starts");
    }

    void TearDown() override {
        if (island) island->write("quit\n");
        island.reset();
        desktop.reset();
    }

    // The next line of the island program that starts with `prefix`.
    std::optional<std::string> next(const std::string& prefix) {
        const auto end = TestProcess::Clock::now() + 20s;
        while (TestProcess::Clock::now() < end)
            if (auto line = island->readLine(end - TestProcess::Clock::now()); !line)
                return std::nullopt;
            else if (line->rfind(prefix, 0) == 0)
                return line;
        return std::nullopt;
    }

    // Starts the island program and waits until the closed island rests: its outline.
    void launch() {
        island = std::make_unique<TestProcess>(
            std::vector<std::string>{(fs::path(TestPaths::bin()) / "IslandPreview").string()},
            desktop->programEnvironment());
        ASSERT_TRUE(next("ready ")) << "IslandPreview did not show the island";
        // Opened and closed once: the closed outline is reported as it comes to rest.
        ASSERT_TRUE(island->write("show expanded\n"));
        ASSERT_TRUE(next("settled expanded"));
        ASSERT_TRUE(island->write("show compact\n"));
        const auto settled = next("settled compact");
        ASSERT_TRUE(settled);
        std::istringstream words(settled->substr(std::string("settled compact").size()));
        double x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(words >> x >> y >> width >> height) << *settled;
        // Screen points with the origin at the bottom left, to pixels from the top left.
        const double ratio = GetParam().dpi / 96.0;
        const double top = kScreenHeight / ratio - y - height;
        outline = {int(std::floor(x * ratio)), int(std::floor(top * ratio)), int(std::ceil(width * ratio)) + 1,
                   int(std::ceil(height * ratio)) + 1};
    }

    // Starts or kills the compositor and waits until the screen on show is
    // the compositor's, or the server's own.
    void setCompositor(bool running, const std::string& when) {
        if (running)
            ASSERT_TRUE(desktop->startCompositor(true)) << "xcompmgr -c did not start " << when;
        else
            ASSERT_TRUE(desktop->stopCompositor()) << "xcompmgr kept the screen " << when;
        ASSERT_TRUE(eventually(
            [&] {
                const int shadow = XScreenCapture(desktop->client(), kMarkerShadow).count(isMark);
                return running ? shadow > 100 : shadow == 0;
            },
            20s))
            << (running ? "the compositor never drew " : "the compositor's drawing stayed ") << when;
        // The island program says when it has followed the change.
        if (island) {
            EXPECT_TRUE(next(running ? "compositing on" : "compositing off")) << "the island missed it " << when;
        }
    }

    // Waits until two reads of the top of the screen in a row show the
    // island drawn and nothing but the white desktop outside its outline;
    // fails with what the last read showed there.
    void expectOnlyTheOutline(const std::string& when) {
        const ScreenBox top{0, 0, kScreenWidth, 640};
        const ScreenBox allowed{outline.x - 2, outline.y - 2, outline.width + 4, outline.height + 4};
        const auto marksOutside = [&](const XScreenCapture& shot) {
            int marks = 0;
            for (int y = top.y; y <= top.bottom(); ++y)
                for (int x = top.x; x <= top.right(); ++x) {
                    const bool inside =
                        x >= allowed.x && x <= allowed.right() && y >= allowed.y && y <= allowed.bottom();
                    if (!inside && isMark(shot.at(x, y))) ++marks;
                }
            return marks;
        };
        std::optional<XScreenCapture> last;
        int marks = -1, cleanReads = 0;
        const bool clean = eventually(
            [&] {
                last.emplace(desktop->client(), top);
                marks = marksOutside(*last);
                const bool drawn = last->at(outline.midX(), outline.midY()) == 0;
                cleanReads = drawn && marks == 0 ? cleanReads + 1 : 0;
                return cleanReads >= 2;
            },
            20s, 80ms);
        if (last) {
            std::string name =
                std::string("compositor-") + GetParam().name + "-" + std::to_string(++pictures) + "-" + when;
            std::replace(name.begin(), name.end(), ' ', '-');
            RenderSupport::save(picture(*last), name);
        }
        EXPECT_TRUE(clean) << marks << " pixels outside the closed island's outline are not the desktop " << when
                           << " (outline " << outline.x << "," << outline.y << " " << outline.width << "x"
                           << outline.height << ")";
    }

    std::unique_ptr<OpenboxDesktop> desktop;
    std::unique_ptr<TestProcess> island;
    ScreenBox outline;
    int pictures = 0;
};

TEST_P(IslandUnderAChangingCompositor, nothingButTheOutlineShowsAfterEachStopAndStart) {
    launch();
    if (HasFatalFailure()) return;
    bool running = GetParam().compositorFirst;
    expectOnlyTheOutline(running ? "at start under the compositor" : "at start without a compositor");
    for (int step = 0; step < 3; ++step) {
        running = !running;
        const std::string when = running ? "after the compositor started" : "after the compositor stopped";
        setCompositor(running, when);
        if (HasFatalFailure()) return;
        expectOnlyTheOutline(when);
    }
}

INSTANTIATE_TEST_SUITE_P(Desks, IslandUnderAChangingCompositor,
                         ::testing::Values(Desk{"Plain", 96, false}, Desk{"PlainCompositorFirst", 96, true},
                                           Desk{"Text150", 144, false}, Desk{"Text150CompositorFirst", 144, true}),
                         [](const ::testing::TestParamInfo<Desk>& desk) { return std::string(desk.param.name); });

}  // namespace
