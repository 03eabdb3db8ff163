// The compact island's right wing on a real X server, read back from the
// screen: a private Xvfb (1920x1080) with openbox, with and without a
// compositing manager, at the text scales a desktop sets through Xft.dpi, and
// the island window of korvid-wing-x11-helper showing the wings of the real
// posters (the clipboard toast's "Copied", a running countdown, the timer's
// "Done", the music section's elapsed time in the media wing) behind none,
// one or two more activities, as a pill and as a notch-like bar under menu
// bars of two heights, at every island size.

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
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kHelper = fs::path(TestPaths::bin()) / "korvid-wing-x11-helper";

// A pixel counts as drawn from a quarter of full brightness on: the faint
// dots' cores and every glyph's stem are well above it.
constexpr int kLit = 64;

// Screen pixels as floating-point "x,y,w,h", as the helper reports them.
struct Area {
    double x = 0, y = 0, width = 0, height = 0;
    int left() const { return int(std::floor(x)); }
    int top() const { return int(std::floor(y)); }
    // One past the last pixel touched.
    int right() const { return int(std::ceil(x + width)); }
    int bottom() const { return int(std::ceil(y + height)); }
};

std::optional<Area> area(const std::string& text) {
    Area a;
    char comma = 0;
    std::istringstream in(text);
    if (in >> a.x >> comma >> a.y >> comma >> a.width >> comma >> a.height) return a;
    return std::nullopt;
}

// What the helper shows: the right wing's text, the number of queued
// activities, the right wing, the drawn dots and the media wing's equalizer
// bars on screen, and whether the island's outline has come to rest (while
// it grows, what lies beyond it, the dots at the wing's outer end first, is
// not drawn yet).
struct Look {
    std::string text;
    int count = 0;
    Area wing;
    std::optional<Area> dots;
    std::optional<Area> bars;
    bool resting = false;
};

std::optional<Look> parseLook(const std::string& line) {
    static const std::regex pattern(R"(look (.*)\|(\d+) (\S+) (\S+) (\S+) (resting|moving))");
    std::smatch m;
    if (!std::regex_match(line, m, pattern)) return std::nullopt;
    Look look{m[1], std::stoi(m[2]), {}, std::nullopt, std::nullopt, m[6] == "resting"};
    const auto wing = area(m[3]);
    if (!wing) return std::nullopt;
    look.wing = *wing;
    if (m[4] != "-") look.dots = area(m[4]);
    if (m[5] != "-") look.bars = area(m[5]);
    return look;
}

// Drawn, at a pixel of the screen.
bool lit(std::uint32_t pixel) {
    return std::max({(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF}) >= std::uint32_t(kLit);
}

// The picture, for a person to look at (RenderSupport::save).
QImage picture(const XScreenCapture& shot) {
    QImage image(shot.width(), shot.height(), QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) image.setPixel(x, y, 0xFF000000u | shot.at(shot.x() + x, shot.y() + y));
    return image;
}

// Where the text's ink and the dots meet on screen, as a person would see
// it, found from the picture: the lit pixels fall into pieces (pixels that
// touch, also at a corner, are one piece). Every piece with a pixel where the
// dots are drawn must be one dot alone: no larger than a dot and no further
// out than the pixel that placing a widget at a fractional device position
// may move it by, and there must be as many such pieces as dots. A glyph
// that touches a dot joins its piece; one between or under the dots adds a
// piece or joins two. Empty when all is well; a wing without text also
// counts as a fault, so that an empty picture never passes.
std::string inkAgainstDots(const XScreenCapture& shot, const Look& look, double ratio) {
    const int width = shot.width(), height = shot.height();
    const auto inDots = [&](int x, int y) {
        if (!look.dots) return false;
        const Area& d = *look.dots;
        return x >= d.left() && x < d.right() && y >= d.top() && y < d.bottom();
    };
    struct Piece {
        int left, top, right, bottom, pixels;
        bool onDots;
    };
    std::vector<Piece> pieces;
    std::vector<bool> seen(size_t(width) * size_t(height), false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (seen[size_t(y * width + x)] || !lit(shot.at(shot.x() + x, shot.y() + y))) continue;
            Piece p{x, y, x, y, 0, false};
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[size_t(y * width + x)] = true;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                p = {std::min(p.left, px),   std::min(p.top, py), std::max(p.right, px),
                     std::max(p.bottom, py), p.pixels + 1,        p.onDots || inDots(shot.x() + px, shot.y() + py)};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height || seen[size_t(ny * width + nx)] ||
                            !lit(shot.at(shot.x() + nx, shot.y() + ny)))
                            continue;
                        seen[size_t(ny * width + nx)] = true;
                        stack.push_back({nx, ny});
                    }
            }
            pieces.push_back(p);
        }

    std::ostringstream faults;
    int dots = 0, text = 0;
    const int largest = int(std::ceil(3 * ratio)) + 1;
    for (const Piece& p : pieces) {
        if (!p.onDots) {
            text += p.pixels;
            continue;
        }
        ++dots;
        const Area& d = *look.dots;
        const bool alone = p.left + shot.x() >= d.left() - 1 && p.right + shot.x() <= d.right() &&
                           p.top + shot.y() >= d.top() - 1 && p.bottom + shot.y() <= d.bottom() &&
                           p.right - p.left < largest && p.bottom - p.top < largest;
        if (!alone)
            faults << " ink from " << shot.x() + p.left << ',' << shot.y() + p.top << " to " << shot.x() + p.right
                   << ',' << shot.y() + p.bottom << " runs into the dots;";
    }
    if (look.dots && dots != std::min(look.count, 5))
        faults << " " << dots << " pieces where " << std::min(look.count, 5) << " dots are drawn;";
    if (text < 20) faults << " hardly any text ink (" << text << " pixels);";
    return faults.str();
}

// Whether the text on screen is the whole word as a wing draws it: its lit
// pixels away from the dots take the box of the word's own (`word`, drawn by
// the helper in the wing font and the screen's pixels), give or take a pixel,
// and lie where the word's do (19 in 20 of the pixels lit in each within a
// pixel of one lit in the other, the boxes' corners put together). A shortened word ("Buil…")
// or a marquee's row cut at its slot has another box. Empty when they match.
std::string wholeWord(const XScreenCapture& shot, const Look& look, const QImage& word) {
    const auto nearDots = [&](int x, int y) {
        if (!look.dots) return false;
        const Area& d = *look.dots;
        return x >= d.left() - 2 && x < d.right() + 2 && y >= d.top() - 2 && y < d.bottom() + 2;
    };
    std::vector<std::pair<int, int>> onScreen, drawn;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (lit(shot.at(shot.x() + x, shot.y() + y)) && !nearDots(shot.x() + x, shot.y() + y))
                onScreen.push_back({x, y});
    for (int y = 0; y < word.height(); ++y)
        for (int x = 0; x < word.width(); ++x)
            if (lit(word.pixel(x, y))) drawn.push_back({x, y});
    if (onScreen.empty() || drawn.empty()) return " no text on screen or in the word";
    const auto box = [](const std::vector<std::pair<int, int>>& pixels) {
        int left = pixels[0].first, top = pixels[0].second, right = left, bottom = top;
        for (const auto& [x, y] : pixels) {
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x), bottom = std::max(bottom, y);
        }
        return std::array<int, 4>{left, top, right - left + 1, bottom - top + 1};
    };
    const auto a = box(onScreen), b = box(drawn);
    std::ostringstream faults;
    if (std::abs(a[2] - b[2]) > 1 || std::abs(a[3] - b[3]) > 1) {
        faults << " the text on screen is " << a[2] << "x" << a[3] << " pixels, the whole word " << b[2] << "x" << b[3]
               << ";";
        return faults.str();
    }
    std::set<std::pair<int, int>> here, there;
    for (const auto& [x, y] : onScreen) here.insert({x - a[0], y - a[1]});
    for (const auto& [x, y] : drawn) there.insert({x - b[0], y - b[1]});
    // Glyphs placed a fraction of a pixel apart are shaded apart: a pixel
    // agrees when the other has one lit within a pixel of it.
    const auto agreeing = [](const std::set<std::pair<int, int>>& from, const std::set<std::pair<int, int>>& in) {
        size_t n = 0;
        for (const auto& [x, y] : from) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = in.count({x + dx, y + dy}) > 0;
            n += near ? 1 : 0;
        }
        return n;
    };
    const size_t fromScreen = agreeing(here, there), fromWord = agreeing(there, here);
    if (20 * fromScreen < 19 * here.size() || 20 * fromWord < 19 * there.size())
        faults << " the lit pixels differ from the whole word's (" << fromScreen << " of " << here.size()
               << " on screen, " << fromWord << " of " << there.size() << " of the word agree);";
    return faults.str();
}

struct Desk {
    const char* name;
    int dpi;  // Xft.dpi: the desktop's text scale (96 is 100 %)
    bool compositor;
};

class WingTextOnX11 : public ::testing::TestWithParam<Desk> {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(TestComponents::findProgram("openbox"),
                          "openbox is not installed (scripts/setup installs it)");
        desktop = std::make_unique<OpenboxDesktop>("1920x1080x24");
        REQUIRE_COMPONENT(desktop->ready(), "no private X desktop: " + desktop->failure());

        desktop->setTextScale(GetParam().dpi);
        // A black desktop: whatever is lit around the wing is the island's drawing.
        desktop->setWallpaper(0x000000);
        if (GetParam().compositor)
            REQUIRE_COMPONENT(desktop->startCompositor(true), "xcompmgr -c did not start (scripts/setup installs it)");

        helper =
            std::make_unique<TestProcess>(std::vector<std::string>{kHelper.string()}, desktop->programEnvironment());
        const auto ready = next("ready ");
        ASSERT_TRUE(ready) << "the helper did not start";
        ratio = std::stod(ready->substr(6));
        EXPECT_NEAR(ratio, GetParam().dpi / 96.0, 0.01) << "the text scale did not reach the island";
    }

    std::optional<std::string> next(const std::string& prefix, TestProcess::Clock::duration limit = 20s) {
        const auto end = TestProcess::Clock::now() + limit;
        while (TestProcess::Clock::now() < end)
            if (auto line = helper->readLine(end - TestProcess::Clock::now()); !line)
                return std::nullopt;
            else if (line->rfind(prefix, 0) == 0)
                return line;
        return std::nullopt;
    }

    void send(const std::string& command) { ASSERT_TRUE(helper->write(command + "\n")); }

    // Looks until the island is at rest and `accepted` takes what it shows.
    std::optional<Look> lookUntil(const std::function<bool(const Look&)>& accepted) {
        std::optional<Look> look;
        eventually(
            [&] {
                if (!helper->write("look\n")) return false;
                const auto line = next("look ");
                look = line ? parseLook(*line) : std::nullopt;
                return look && look->resting && accepted(*look);
            },
            10s);
        return look;
    }

    // The screen around the wing once something is drawn there and two
    // reads 80 ms apart agree (the window may still be mapping, the
    // compositor still drawing the last change).
    XScreenCapture settledShot(const Area& wing) {
        Display* display = desktop->client();
        const int x = std::max(wing.left() - 2, 0), y = std::max(wing.top() - 2, 0);
        const int width = std::min(wing.right() + 2, DisplayWidth(display, DefaultScreen(display))) - x;
        const int height = std::min(wing.bottom() + 2, DisplayHeight(display, DefaultScreen(display))) - y;
        XScreenCapture shot(display, {x, y, width, height});
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(80ms);
            XScreenCapture again(display, {x, y, width, height});
            if (again == shot && shot.count(lit) > 0) break;
            shot = std::move(again);
        }
        return shot;
    }

    // Judges the screen around the wing of the island at rest with
    // `faultsIn` (empty: nothing wrong), starting from `look`, and answers the
    // look, the screen and the faults found. Two equal reads of the screen
    // only say that nothing moved for a while, and a look only says where the
    // helper's toolkit believes its window is: on a busy machine the last
    // drawing may not have reached the server, nor the compositing manager
    // have drawn it, and the toolkit may learn where the window manager put a
    // new window only after it answered. So the helper is asked again and the
    // screen read again until it shows no fault or 5 s pass; what stays wrong
    // on an island at rest is still found.
    struct Judged {
        Look look;
        XScreenCapture shot;
        std::string faults;
    };
    Judged judged(Look look, const std::function<bool(const Look&)>& accepted,
                  const std::function<std::string(const XScreenCapture&, const Look&)>& faultsIn) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (true) {
            XScreenCapture shot = settledShot(look.wing);
            std::string faults = shot.valid() ? faultsIn(shot, look) : " the screen could not be read;";
            if (faults.empty() || std::chrono::steady_clock::now() >= end)
                return {std::move(look), std::move(shot), std::move(faults)};
            std::this_thread::sleep_for(100ms);
            if (auto again = lookUntil(accepted)) look = std::move(*again);
        }
    }

    std::unique_ptr<OpenboxDesktop> desktop;
    std::unique_ptr<TestProcess> helper;
    double ratio = 1;
};

// Pill and notch-like bar, under the shortest menu bar and under a desktop's
// top panel, each with another island size (the compact island keeps its size
// under every preset, and must stay so).
const struct Place {
    const char* command;
} kPlaces[] = {
    {"place pill 24 medium"},
    {"place pill 32 small"},
    {"place bar 24 large"},
    {"place bar 32 custom"},
};

TEST_P(WingTextOnX11, theActivityDotsNeverTouchTheWingsText) {
    const struct Subject {
        const char* name;
        const char* command;
        std::function<bool(const std::string&)> shows;
    } subjects[] = {
        {"a running countdown", "countdown",
         [](const std::string& text) { return std::regex_match(text, std::regex(R"(\d{1,2}:\d\d)")); }},
        {"the clipboard toast", "copy", [](const std::string& text) { return text == "Copied"; }},
        {"the timer's alert", "done", [](const std::string& text) { return text == "Done"; }},
        {"the media wing's elapsed time", "music 187", [](const std::string& text) { return text == "3:07"; }},
        {"the media wing's elapsed time in the tens of minutes", "music 754",
         [](const std::string& text) { return text == "12:34"; }},
        {"the media wing's elapsed time past an hour", "music 3765",
         [](const std::string& text) { return text == "1:02:45"; }},
    };
    for (const Subject& subject : subjects) {
        send("reset");
        send("others 0");
        send(subject.command);
        for (int count = 1; count <= 3; ++count) {
            send("others " + std::to_string(count - 1));
            for (const Place& place : kPlaces) {
                SCOPED_TRACE(std::string(subject.name) + " with " + std::to_string(count) + " activities, " +
                             place.command);
                send(place.command);
                const auto shown = [&](const Look& seen) { return subject.shows(seen.text) && seen.count == count; };
                const auto look = lookUntil(shown);
                ASSERT_TRUE(look && shown(*look))
                    << "the island never showed " << subject.name << " at rest (last: " << (look ? look->text : "-")
                    << (look && !look->resting ? ", moving" : "") << ")";
                ASSERT_EQ(look->dots.has_value(), count >= 2);
                const auto [seen, shot, faults] =
                    judged(*look, shown, [&](const XScreenCapture& screen, const Look& where) {
                        return inkAgainstDots(screen, where, ratio);
                    });
                ASSERT_TRUE(shot.valid());
                RenderSupport::save(picture(shot).scaled(shot.width() * 4, shot.height() * 4),
                                    std::string("wing-x11-") + GetParam().name + "-" +
                                        std::regex_replace(subject.command, std::regex(" "), "-") + "-" +
                                        std::to_string(count) + "-" +
                                        std::regex_replace(place.command + 6, std::regex(" "), "-"));
                EXPECT_TRUE(faults.empty()) << "\"" << seen.text << "\":" << faults;
            }
        }
    }
}

// A text whose wing its poster sized for it is drawn whole, never shortened
// with an ellipsis, beside up to five dots: the local API's "Building" behind
// three more of the client's activities ("Deploying to staging" among them)
// and one more, and the media wing's elapsed time past an hour behind none
// to four more activities. Where the dots cannot be cleared inside the wing
// they take a room of their own beside it; either way they touch no glyph.
TEST_P(WingTextOnX11, aTextThatFitsItsWingIsDrawnWholeBesideUpToFiveDots) {
    const struct Subject {
        const char* name;
        std::vector<std::string> commands;
        std::string text;
        std::vector<int> others;  // how many more activities of lower priority
        int posted;  // the activities the subject's commands post
    } subjects[] = {
        {"the API's \"Building\"",
         {"api tests Tests", "api lint Lint", "api deploy Deploying to staging", "api build Building"},
         "Building",
         {0, 1},
         4},
        {"the media wing's elapsed time past an hour", {"music 3765"}, "1:02:45", {0, 1, 2, 3, 4}, 1},
    };
    for (const Subject& subject : subjects) {
        send("reset");
        send("others 0");
        for (const std::string& command : subject.commands) send(command);
        const std::string wordFile = (desktop->home() / "word.png").string();
        send("word " + wordFile + " " + subject.text);
        ASSERT_TRUE(next("word "));
        const QImage word(QString::fromStdString(wordFile));
        ASSERT_FALSE(word.isNull());
        for (const int others : subject.others) {
            send("others " + std::to_string(others));
            const int count = subject.posted + others;
            for (const Place& place : kPlaces) {
                SCOPED_TRACE(std::string(subject.name) + " with " + std::to_string(count) + " activities, " +
                             place.command);
                send(place.command);
                const auto shown = [&](const Look& seen) { return seen.text == subject.text && seen.count == count; };
                const auto look = lookUntil(shown);
                ASSERT_TRUE(look && shown(*look))
                    << "the island never showed " << subject.name << " at rest (last: " << (look ? look->text : "-")
                    << (look && !look->resting ? ", moving" : "") << ")";
                const auto [seen, shot, faults] =
                    judged(*look, shown, [&](const XScreenCapture& screen, const Look& where) {
                        return wholeWord(screen, where, word) + inkAgainstDots(screen, where, ratio);
                    });
                ASSERT_TRUE(shot.valid());
                RenderSupport::save(picture(shot).scaled(shot.width() * 4, shot.height() * 4),
                                    std::string("wing-x11-whole-") + GetParam().name + "-" +
                                        (subject.posted == 4 ? "api" : "elapsed") + "-" + std::to_string(count) + "-" +
                                        std::regex_replace(place.command + 6, std::regex(" "), "-"));
                EXPECT_TRUE(faults.empty()) << "\"" << seen.text << "\":" << faults;
            }
        }
    }
}

// The default media wing's equalizer bars keep clear of one to four more
// activities' dots, on the pill and the bar, with and without a room of the
// dots' own.
TEST_P(WingTextOnX11, theMediaWingsEqualizerBarsKeepClearOfTheDots) {
    send("reset");
    send("others 0");
    send("bars");
    for (int count = 2; count <= 5; ++count) {
        send("others " + std::to_string(count - 1));
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(std::to_string(count) + " activities, " + std::string(place.command));
            send(place.command);
            const auto shown = [&](const Look& seen) { return seen.bars && seen.dots && seen.count == count; };
            const auto look = lookUntil(shown);
            ASSERT_TRUE(look && shown(*look)) << "no bars beside the dots at rest";
            const Area& bars = *look->bars;
            const Area& dots = *look->dots;
            const bool apart = bars.right() + 1 <= dots.left() || dots.right() + 1 <= bars.left() ||
                               bars.bottom() + 1 <= dots.top() || dots.bottom() + 1 <= bars.top();
            EXPECT_TRUE(apart) << "the bars (" << bars.left() << "," << bars.top() << " to " << bars.right() << ","
                               << bars.bottom() << ") reach the dots (" << dots.left() << "," << dots.top() << " to "
                               << dots.right() << "," << dots.bottom() << ")";
            const auto [seen, shot, faults] = judged(
                *look, shown,
                [&](const XScreenCapture& screen, const Look& where) { return inkAgainstDots(screen, where, ratio); });
            ASSERT_TRUE(shot.valid());
            RenderSupport::save(picture(shot).scaled(shot.width() * 4, shot.height() * 4),
                                std::string("wing-x11-bars-") + GetParam().name + "-" + std::to_string(count) + "-" +
                                    std::regex_replace(place.command + 6, std::regex(" "), "-"));
            EXPECT_TRUE(faults.empty()) << faults;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desks, WingTextOnX11,
                         ::testing::Values(Desk{"Plain", 96, false}, Desk{"PlainWithShadows", 96, true},
                                           Desk{"Text125", 120, false}, Desk{"Text150WithShadows", 144, true},
                                           Desk{"Text200", 192, false}),
                         [](const ::testing::TestParamInfo<Desk>& desk) { return std::string(desk.param.name); });

}  // namespace
