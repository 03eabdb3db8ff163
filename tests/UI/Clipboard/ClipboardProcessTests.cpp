// The clipboard history of the real Korvid program on a private X server,
// killed with SIGKILL between recording an image and saving the history.

#include "tests/TestComponents.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/OrphanReaper.h"
#include "tests/Support/TempFolder.h"
#include "tests/Support/XKeyGrabs.h"
#include "tests/Support/XvfbServer.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// These bound a hang only; they measure nothing.
constexpr auto kStartLimit = 60s;
constexpr auto kCopyLimit = 120s;

// Korvid on `display` with `home` as its home, configuration and data folders.
std::unique_ptr<TestProcess> startKorvid(const fs::path& home, const std::string& display) {
    std::map<std::string, std::optional<std::string>> environment{
        {"HOME", home.string()},
        {"DISPLAY", display},
        {"QT_QPA_PLATFORM", "xcb"},
        {"QT_QPA_OFFSCREEN_NO_GLX", std::nullopt},
        {"KORVID_SUPPORT_DIR", std::nullopt},
        // The leak checker of the sanitizer build knows the libraries' own one-time allocations.
        {"LSAN_OPTIONS", TestPaths::lsanOptions()},
    };
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment[folder] = (home / folder).string();
    return std::make_unique<TestProcess>(std::vector<std::string>{std::string(TestPaths::bin()) + "/Korvid"},
                                         environment);
}

// Whether Korvid holds its hot key on `display`: it has started.
bool started(const std::string& display) {
    Display* observer = XOpenDisplay(display.c_str());
    if (!observer) return false;
    const bool grabbed = eventually([&] { return XKeyGrabs::isGrabbedByAnotherClient(observer, XK_v); }, kStartLimit);
    XCloseDisplay(observer);
    return grabbed;
}

// The scripted owner of the clipboard offering a PNG of `bytes` bytes, once it owns the clipboard.
std::unique_ptr<TestProcess> copyingAnImage(const std::string& display, std::size_t bytes) {
    auto owner = std::make_unique<TestProcess>(
        std::vector<std::string>{std::string(TestPaths::bin()) + "/korvid-selection-owner", "image/png",
                                 "=" + std::to_string(bytes)},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", display}});
    for (auto line = owner->readLine(kStartLimit); line; line = owner->readLine(kStartLimit))
        if (*line == "ready") return owner;
    ADD_FAILURE() << "the scripted owner did not take the clipboard";
    return owner;
}

// The image files in `folder` ("<key>.png").
std::set<std::string> imagesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (const std::string name = it->path().filename().string(); name.ends_with(".png")) names.insert(name);
    return names;
}

// The image files the history in `file` names.
std::set<std::string> imagesNamedIn(const fs::path& file) {
    std::set<std::string> names;
    const auto history = nlohmann::json::parse(TempFolder::read(file), nullptr, false);
    if (!history.is_array()) return names;
    for (const auto& entry : history)
        if (entry.is_object() && entry.contains("imageFile") && entry["imageFile"].is_string())
            names.insert(entry["imageFile"].get<std::string>());
    return names;
}

// An image copied, recorded and saved; a second one copied and recorded,
// then Korvid is killed before the save of it (a second later). The next
// start removes the second image, which no entry names, and a temporary
// file a killed capture left; the first image stays with its entry.
TEST(ClipboardProcessTest, TheStartAfterAKillBeforeTheSaveLeavesNoImageWithoutAnEntry) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    OrphanReaper reaper;
    const fs::path support = folder.path() / "XDG_DATA_HOME" / "Korvid";
    const fs::path images = support / "Clipboard";
    const fs::path history = support / "clipboard.json";
    TempFolder::write(folder.path() / "XDG_CONFIG_HOME" / "Korvid" / "defaults.json",
                      R"({"format": 1, "values": {"OnboardingCompleted": true}})");

    auto korvid = startKorvid(folder.path(), server.display());
    ASSERT_TRUE(korvid->started());
    ASSERT_TRUE(started(server.display())) << "Korvid never grabbed its hot key";
    auto owner = copyingAnImage(server.display(), 2000);
    ASSERT_TRUE(eventually([&] { return imagesIn(images).size() == 1 && imagesNamedIn(history) == imagesIn(images); },
                           kCopyLimit))
        << "the first image was never saved";
    const std::set<std::string> saved = imagesIn(images);

    // The kill comes as soon as the second image has its entry's name: long
    // before the save. Should the save still come first, another image is
    // copied.
    std::string unsaved;
    for (std::size_t bytes = 3000; unsaved.empty() && bytes < 8000; bytes += 1000) {
        if (!korvid) {
            korvid = startKorvid(folder.path(), server.display());
            ASSERT_TRUE(started(server.display())) << "Korvid never grabbed its hot key";
        }
        owner = copyingAnImage(server.display(), bytes);
        ASSERT_TRUE(eventually([&] { return imagesIn(images).size() > imagesNamedIn(history).size(); }, kCopyLimit))
            << "the image was never recorded";
        korvid.reset();  // SIGKILL
        for (const auto& name : imagesIn(images))
            if (!imagesNamedIn(history).count(name)) unsaved = name;
    }
    ASSERT_FALSE(unsaved.empty()) << "every save came before the kill";
    const std::string left = "5-0123456789abcdef.png.incoming-3.tmp-999999-0";
    TempFolder::write(images / left, "left by a killed capture");

    korvid = startKorvid(folder.path(), server.display());
    ASSERT_TRUE(started(server.display())) << "Korvid never grabbed its hot key";
    EXPECT_TRUE(eventually([&] { return !fs::exists(images / unsaved) && !fs::exists(images / left); }, kCopyLimit))
        << "the image without an entry or the temporary file is still there";
    EXPECT_EQ(imagesIn(images), saved);
    EXPECT_EQ(imagesNamedIn(history), saved);
}

}  // namespace
