// The shelf against a real X server: the clipboard read through xclip, and a
// drag between two programs onto a drop target, driven by xdotool. Each test
// starts its own Xvfb with openbox. Outside CI a missing tool skips the test;
// in CI (CI=true) it fails with the reason.

#include "../../Services/Shelf/ShelfTestSupport.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"
#include "tests/Support/XvfbServer.h"
#include "tests/TestComponents.h"

#include "Platform/Linux/ChildProcess.h"
#include "tests/TestPaths.h"

#include <QImage>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>

using namespace ShelfTesting;
using Clock = std::chrono::steady_clock;

namespace {

const fs::path kHelper = fs::path(TestPaths::bin()) / "korvid-shelf-x11-helper";

// A child whose output is read line by line.
class Program {
public:
    Program(const std::string& program, std::vector<std::string> arguments,
            std::map<std::string, std::string> environment) {
        ChildProcessOptions options;
        options.executable = program;
        options.arguments = std::move(arguments);
        options.environment = std::move(environment);
        options.input = ChildProcessOptions::Stream::pipe;
        options.output = ChildProcessOptions::Stream::pipe;
        std::error_code error;
        child_ = ChildProcess::spawn(options, error);
        if (!child_) failure = program + ": " + error.message();
    }

    bool started() const { return child_ != nullptr; }

    // The next line, or none when `seconds` pass or the output ends first.
    std::optional<std::string> readLine(double seconds = 20) {
        const auto limit =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        for (;;) {
            if (auto newline = buffer_.find('\n'); newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                lines.push_back(line);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
            if (left <= 0 || !child_) return std::nullopt;
            pollfd p{child_->output().get(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[512];
            const ssize_t n = ::read(child_->output().get(), chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // Reads lines until one equals `wanted`.
    bool waitFor(const std::string& wanted, double seconds = 20) {
        const auto limit =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < limit) {
            auto line = readLine(std::chrono::duration<double>(limit - Clock::now()).count());
            if (!line) return false;
            if (*line == wanted) return true;
        }
        return false;
    }
    int finish() {
        if (!child_) return -1;
        child_->input().reset();
        return child_->reap();
    }

    std::vector<std::string> lines;
    std::string failure;

private:
    std::unique_ptr<ChildProcess> child_;
    std::string buffer_;
};

class ShelfX11Tests : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"openbox", "xdotool", "xclip", "xprop"})
            REQUIRE_COMPONENT(TestComponents::findProgram(tool),
                              std::string(tool) + " is not installed (scripts/setup installs it)");
        REQUIRE_COMPONENT(server_.running(), "no private X server: " + server_.failure());
        environment_ = {{"DISPLAY", server_.display()}, {"QT_QPA_PLATFORM", "xcb"}};
        windowManager_ =
            std::make_unique<Program>(onPath("openbox"), std::vector<std::string>{"--sm-disable"}, environment_);
        // Ready once it names itself on the root window.
        const auto limit = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < limit &&
               run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") == std::string::npos) {
        }
        REQUIRE_COMPONENT(Clock::now() < limit, "openbox did not start");
    }

    // The tool's path found through PATH, or "".
    static std::string onPath(const std::string& tool) {
        return TestComponents::findProgram(tool).value_or(fs::path()).string();
    }

    // Runs a tool to its end and returns what it printed.
    std::string run(const std::string& tool, std::vector<std::string> arguments) {
        Program program(onPath(tool), std::move(arguments), environment_);
        std::string out;
        while (auto line = program.readLine(10)) out += *line + "\n";
        program.finish();
        return out;
    }

    std::unique_ptr<Program> helper(std::vector<std::string> arguments, int x = 100, int y = 100) {
        auto environment = environment_;
        environment["KORVID_HELPER_X"] = std::to_string(x);
        environment["KORVID_HELPER_Y"] = std::to_string(y);
        return std::make_unique<Program>(kHelper.string(), std::move(arguments), environment);
    }

    // A drag from the source window at (100,100) to the target at (500,300);
    // `overTarget` runs once the pointer is over the target, before the release.
    void drag(const std::function<void()>& overTarget) {
        run("xdotool", {"mousemove", "200", "200", "mousedown", "1"});
        for (int step = 1; step <= 8; ++step)
            run("xdotool", {"mousemove", std::to_string(200 + step * 50), std::to_string(200 + step * 25)});
        run("xdotool", {"mousemove", "605", "405"});
        overTarget();
        run("xdotool", {"mousemove", "610", "410", "mouseup", "1"});
    }

    XvfbServer server_;
    std::map<std::string, std::string> environment_;
    std::unique_ptr<Program> windowManager_;
    TempFolder files_;
};

TEST_F(ShelfX11Tests, TwoFilesOnTheClipboardBecomeOneBatch) {
    const fs::path a = writeFile(files_ / "a.txt"), b = writeFile(files_ / "b c.txt");
    const fs::path list =
        writeFile(files_ / "list", "file://" + a.string() + "\r\nfile://" + files_.path().string() + "/b%20c.txt\r\n");
    Program xclip(onPath("xclip"), {"-quiet", "-selection", "clipboard", "-t", "text/uri-list", "-i", list.string()},
                  environment_);
    ASSERT_TRUE(xclip.started()) << xclip.failure;

    auto reader = helper({"clipboard", (files_ / "support").string()});
    ASSERT_TRUE(reader->waitFor("end")) << "the helper printed nothing";
    EXPECT_EQ(reader->lines, (std::vector<std::string>{"batch user 2 2 items", "end"}));
}

TEST_F(ShelfX11Tests, APictureOnTheClipboardBecomesOneOwnedImage) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString((files_ / "shot.png").string()), "PNG"));
    Program xclip(onPath("xclip"),
                  {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", (files_ / "shot.png").string()},
                  environment_);
    ASSERT_TRUE(xclip.started()) << xclip.failure;

    auto reader = helper({"clipboard", (files_ / "support").string()});
    ASSERT_TRUE(reader->waitFor("end"));
    ASSERT_EQ(reader->lines.size(), 2u);
    EXPECT_TRUE(reader->lines[0].starts_with("image owned 0 Image ")) << reader->lines[0];
    EXPECT_EQ(names(files_ / "support" / "Shelf").size(), 1u);
}

TEST_F(ShelfX11Tests, RecognisedTextLandsOnTheClipboard) {
    std::vector<std::string> arguments{"ocr"};
    for (const auto& [name, text] : {std::pair{"1.png", "Hello World"}, {"2.png", ""}, {"3.png", "Second line"}}) {
        ShelfFixtures::writeTextImage(files_ / name, text);
        arguments.push_back((files_ / name).string());
    }
    auto ocr = helper(arguments);
    ASSERT_TRUE(ocr->waitFor("copied", 60)) << "the helper never copied";
    const auto pasted =
        ShelfFixtures::runTool({onPath("xclip"), "-o", "-selection", "clipboard"}, std::nullopt, environment_);
    EXPECT_EQ(pasted.output, "Hello World\n\nSecond line");
}

TEST_F(ShelfX11Tests, AFileDraggedFromAnotherProgramIsDropped) {
    const fs::path file = writeFile(files_ / "dragged.txt");
    auto target = helper({"target"}, 500, 300);
    auto source = helper({"source", file.string()}, 100, 100);
    ASSERT_TRUE(target->waitFor("ready"));
    ASSERT_TRUE(source->waitFor("ready"));

    drag([&] {
        ASSERT_TRUE(target->waitFor("enter")) << "the drag never reached the target";
        ASSERT_TRUE(source->waitFor("action 1")) << "the target never answered with copy";
    });
    ASSERT_TRUE(source->waitFor("done 1"));
    ASSERT_TRUE(target->waitFor("exit"));
    std::vector<std::string> reported;
    for (const auto& line : target->lines)
        if (line != "seen" && line != "ready") reported.push_back(line);
    EXPECT_EQ(reported, (std::vector<std::string>{"enter", "drop 1", "exit"}));
}

TEST_F(ShelfX11Tests, ADragFromAShelfTileIsRefused) {
    const fs::path file = writeFile(files_ / "tile.txt");
    auto target = helper({"target"}, 500, 300);
    auto source = helper({"source", "--tile", file.string()}, 100, 100);
    ASSERT_TRUE(target->waitFor("ready"));
    ASSERT_TRUE(source->waitFor("ready"));

    drag([&] { ASSERT_TRUE(target->waitFor("seen")) << "the drag never reached the target"; });
    ASSERT_TRUE(source->waitFor("done 0")) << "the drag ends without a drop";
    target->finish();
    while (target->readLine(2)) {
    }
    for (const auto& line : target->lines) EXPECT_TRUE(line == "ready" || line == "seen") << line;
}

TEST_F(ShelfX11Tests, TheHotKeyAddsTheClipboardToTheShelfFile) {
    const fs::path support = files_ / "support";
    const fs::path text = writeFile(files_ / "clip.txt", "Hello from the clipboard");
    Program xclip(onPath("xclip"), {"-quiet", "-selection", "clipboard", "-i", text.string()}, environment_);
    ASSERT_TRUE(xclip.started()) << xclip.failure;

    auto environment = environment_;
    environment["KORVID_SUPPORT_DIR"] = support.string();
    environment["XDG_CONFIG_HOME"] = (files_ / "config").string();
    environment["XDG_RUNTIME_DIR"] = files_.path().string();
    Program korvid((fs::path(TestPaths::bin()) / "Korvid").string(), {}, environment);
    ASSERT_TRUE(korvid.started()) << korvid.failure;

    // The default shortcut is Command-Option-V: Super and Alt with V here. The
    // program grabs it once it has started, so press until the shelf has it.
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < limit && !fs::exists(support / "shelf.json")) {
        run("xdotool", {"key", "super+alt+v"});
        run("xdotool", {"sleep", "0.2"});
    }
    ASSERT_TRUE(fs::exists(support / "shelf.json")) << "the hot key never added anything";
    const auto stored = nlohmann::json::parse(readFile(support / "shelf.json"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["kind"], "text");
    EXPECT_EQ(stored[0]["text"], "Hello from the clipboard");
}

}  // namespace

namespace {

// The floating shelf on the private server: resting in the corner summons it,
// and its tiles drag out to other programs.
class ShelfPanelX11Tests : public ShelfX11Tests {
protected:
    struct Point {
        int x = 0, y = 0;
    };

    // Starts the panel holding `items` (file names, kept as the shelf's own
    // copies, or "text:<text>") and rests in the corner until it shows; the
    // tiles' centres are in `tiles` after that, by kind.
    std::unique_ptr<Program> summonPanel(const std::vector<std::string>& items,
                                         std::map<std::string, std::string> extra = {}) {
        std::vector<std::string> arguments{"panel", (files_ / "support").string()};
        for (const auto& item : items)
            arguments.push_back(item.starts_with("text:") ? item : writeFile(files_ / item, "shelf bytes").string());
        auto environment = environment_;
        environment.insert(extra.begin(), extra.end());
        auto panel = std::make_unique<Program>(kHelper.string(), arguments, environment);
        if (auto line = lineStarting(*panel, "island ")) island_ = pointIn(*line);
        EXPECT_TRUE(panel->waitFor("ready")) << "the panel helper did not start";
        // Onto the bottom-left pixel of the 1280 × 800 screen. An absolute move
        // warps the pointer, which the raw-event monitors do not see: the last
        // step is a relative move, as a mouse makes.
        run("xdotool", {"mousemove", "5", "794"});
        run("xdotool", {"mousemove_relative", "--", "-2", "2"});
        run("xdotool", {"mousemove_relative", "--", "-3", "3"});
        return panel;
    }
    // Reads the panel's lines up to its tiles' centres (one per item).
    bool readTiles(Program& panel, std::size_t count) {
        if (!lineStarting(panel, "shown ")) return false;
        while (tiles_.size() < count) {
            auto line = lineStarting(panel, "tile ");
            if (!line) return false;
            std::istringstream words(*line);
            std::string word, kind;
            Point centre;
            words >> word >> kind >> centre.x >> centre.y;
            tiles_.emplace(kind, centre);
        }
        return true;
    }
    // The line that starts with `prefix`, read until it comes.
    static std::optional<std::string> lineStarting(Program& program, const std::string& prefix, double seconds = 20) {
        const auto limit =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < limit) {
            auto line = program.readLine(std::chrono::duration<double>(limit - Clock::now()).count());
            if (!line) return std::nullopt;
            if (line->starts_with(prefix)) return line;
        }
        return std::nullopt;
    }
    // "<word> <x> <y>" as a point.
    static Point pointIn(const std::string& line) {
        std::istringstream words(line);
        std::string word;
        Point point;
        words >> word >> point.x >> point.y;
        return point;
    }
    // Presses at `from`, moves to `to` in steps, as a hand does, and releases there.
    // With a `receiver` ("receive" helper), the button goes up only once it
    // has taken the drag over it: released earlier, the drag is cancelled
    // before the receiver could answer the source.
    void dragBetween(Point from, Point to, Program* receiver = nullptr) {
        run("xdotool", {"mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1"});
        for (int step = 1; step <= 4; ++step)
            run("xdotool", {"mousemove", std::to_string(from.x + (to.x - from.x) * step / 4),
                            std::to_string(from.y + (to.y - from.y) * step / 4)});
        run("xdotool", {"mousemove", std::to_string(to.x + 2), std::to_string(to.y + 2)});
        if (receiver) {
            EXPECT_TRUE(receiver->waitFor("over")) << "the drag never reached the receiver";
        }
        run("xdotool", {"mousemove", std::to_string(to.x), std::to_string(to.y), "mouseup", "1"});
    }
    // Every line the program printed from now until it ends.
    static std::vector<std::string> finishAndRead(Program& program) {
        const std::size_t start = program.lines.size();
        program.finish();
        while (program.readLine(5)) {
        }
        return {program.lines.begin() + static_cast<std::ptrdiff_t>(start), program.lines.end()};
    }

    std::multimap<std::string, Point> tiles_;
    Point island_;
};

TEST_F(ShelfPanelX11Tests, RestingInTheCornerMapsThePanelThere) {
    auto panel = summonPanel({"corner.txt"});
    const auto shown = lineStarting(*panel, "shown ");
    ASSERT_TRUE(shown) << "the corner never summoned the panel";
    // 8 points inside the bottom-left corner (no panels on this desktop).
    EXPECT_EQ(*shown, "shown 8 " + std::to_string(800 - 8 - 190));
    // Mapped on the server at that size.
    std::string geometry;
    const auto limit = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < limit && geometry.find("Geometry: 420x190") == std::string::npos)
        geometry = run("xdotool", {"search", "--onlyvisible", "--name", "Korvid Shelf$", "getwindowgeometry"});
    EXPECT_NE(geometry.find("Geometry: 420x190"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Position: 8," + std::to_string(800 - 8 - 190)), std::string::npos) << geometry;
}

// A file and a text item selected together and dragged into another program:
// it gets the file's URL and the text.
TEST_F(ShelfPanelX11Tests, ATileDraggedOutGivesAnotherProgramTheFilesAndTheText) {
    auto receiver = helper({"receive"}, 700, 300);
    auto panel = summonPanel({"report.txt", "text:Hello from the shelf"});
    ASSERT_TRUE(receiver->waitFor("ready"));
    ASSERT_TRUE(readTiles(*panel, 2)) << "the panel never showed its tiles";
    ASSERT_TRUE(tiles_.contains("file") && tiles_.contains("text"));
    const Point file = tiles_.find("file")->second, text = tiles_.find("text")->second;

    // The file alone, then the text added with Control.
    run("xdotool", {"mousemove", std::to_string(file.x), std::to_string(file.y), "click", "1"});
    run("xdotool", {"mousemove", std::to_string(text.x), std::to_string(text.y), "keydown", "ctrl", "click", "1",
                    "keyup", "ctrl"});
    dragBetween(file, {800, 400}, receiver.get());
    ASSERT_TRUE(panel->waitFor("dragged 1")) << "the receiver did not take a copy";

    std::vector<std::string> received;
    while (received.size() < 2)
        if (auto line = receiver->readLine())
            received.push_back(*line);
        else
            break;
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0].starts_with("url file://" + (files_ / "support" / "Shelf").string() + "/report"))
        << received[0];
    EXPECT_TRUE(received[0].ends_with(".txt")) << received[0];
    EXPECT_EQ(received[1], "text Hello from the shelf");
    // Without ShelfRemoveAfterDrag both stay.
    for (const auto& line : finishAndRead(*panel)) EXPECT_FALSE(line.starts_with("items ")) << line;
}

// With ShelfRemoveAfterDrag on, a tile dropped in another program leaves the
// shelf and its own copy goes to the trash, where the receiver can still find it.
TEST_F(ShelfPanelX11Tests, RemoveAfterDragMovesTheShelfsCopyToTheTrash) {
    auto receiver = helper({"receive"}, 700, 300);
    // The trash in the home folder's data folder, both on the temporary
    // folder's file system (so the trash is not one at that file system's top).
    fs::create_directories(files_ / "home" / "data");
    auto panel = summonPanel({"leaving.txt"}, {{"KORVID_REMOVE_AFTER_DRAG", "1"},
                                               {"HOME", (files_ / "home").string()},
                                               {"XDG_DATA_HOME", (files_ / "home" / "data").string()}});
    ASSERT_TRUE(receiver->waitFor("ready"));
    ASSERT_TRUE(readTiles(*panel, 1));
    const auto owned = names(files_ / "support" / "Shelf");
    ASSERT_EQ(owned.size(), 1u);

    dragBetween(tiles_.begin()->second, {800, 400}, receiver.get());
    ASSERT_TRUE(panel->waitFor("dragged 1"));
    ASSERT_TRUE(panel->waitFor("items 0")) << "the item stayed on the shelf";
    const auto url = receiver->readLine();
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, "url file://" + (files_ / "support" / "Shelf" / owned[0]).string());

    EXPECT_FALSE(fs::exists(files_ / "support" / "Shelf" / owned[0]));
    const fs::path trash = files_ / "home" / "data" / "Trash";
    EXPECT_EQ(names(trash / "files"), owned);
    EXPECT_EQ(readFile(trash / "files" / owned[0]), "shelf bytes");
    EXPECT_EQ(names(trash / "info"), std::vector<std::string>{owned[0] + ".trashinfo"});
}

// A tile dropped back on the island, or on the panel it came from, is
// refused: the shelf neither adds it again nor, with ShelfRemoveAfterDrag on,
// removes it.
TEST_F(ShelfPanelX11Tests, ATileDroppedBackOnTheShelfStaysOnce) {
    auto panel = summonPanel({"stays.txt"}, {{"KORVID_REMOVE_AFTER_DRAG", "1"}});
    ASSERT_TRUE(readTiles(*panel, 1));
    const Point tile = tiles_.begin()->second;
    const Point panelHeader{tile.x + 150, 800 - 8 - 190 + 20};
    // The panel first: the pointer stays over it, so it is still there for the second drag.
    for (const Point& target : {panelHeader, island_}) {
        SCOPED_TRACE("dropped at " + std::to_string(target.x) + "," + std::to_string(target.y));
        dragBetween(tile, target);
        EXPECT_TRUE(panel->waitFor("dragged 0")) << "the drop was taken";
    }
    for (const auto& line : finishAndRead(*panel)) EXPECT_FALSE(line.starts_with("items ")) << line;
    EXPECT_EQ(names(files_ / "support" / "Shelf").size(), 1u);
}

}  // namespace
