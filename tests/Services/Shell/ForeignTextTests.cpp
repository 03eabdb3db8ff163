// Text that other programs put into X11 window properties is bytes: titles
// and WM_CLASS names that are not UTF-8 reach a saved region watch (through
// the window list) and a saved clipboard entry (through the front window's
// identity, as the application wires it) as valid text, and both files are
// written and read back. A private Xvfb with openbox.

#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeTextRecognizer.h"
#include "Platform/Fake/FakeWindowCapture.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/X11DesktopActivity.h"
#include "Platform/Linux/X11WindowList.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Watch/PlatformWatchScreen.h"
#include "Services/Watch/WatchService.h"
#include "tests/Services/Clipboard/ClipboardTestSupport.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Last: Xlib's macros clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

const std::string kReplacement = "\xEF\xBF\xBD";

void setText(Display* display, Window window, const char* property, Atom type, const std::string& bytes) {
    XChangeProperty(display, window, XInternAtom(display, property, False), type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

TEST(ForeignTextTest, WindowTextThatIsNotUTF8IsSavedAndReadBackAsValidText) {
    OpenboxDesktop desktop;
    REQUIRE_COMPONENT(desktop.ready(), "no private X desktop: " + desktop.failure());
    Display* client = desktop.client();
    X11WindowList windowList(desktop.display());
    VirtualMainQueue activityQueue;
    X11DesktopActivity front([&](std::function<void()> work) { activityQueue.post(std::move(work)); },
                             desktop.display().c_str());
    ASSERT_TRUE(front.isAvailable());
    FakeWorkspace workspace;  // no entries: an application is named by its WM_CLASS class
    const Window elsewhere = desktop.makeWindow(200, 100, 2000, "elsewhere");

    const struct {
        const char* name;
        std::string title;  // _NET_WM_NAME, typed UTF8_STRING
        std::string wmClass;  // WM_CLASS: instance, NUL, class (ICCCM STRING, Latin-1)
        std::string expectedTitle;
        std::string expectedApplication;
    } cases[] = {
        {"Latin-1", "Caf\xE9 \xBB Men\xFC", "caf\xE9\0Caf\xE9"s,
         "Caf" + kReplacement + " " + kReplacement + " Men" + kReplacement, "Caf\xC3\xA9"},
        {"a truncated sequence", "Build \xE2\x9C", "term\0Term\xE2\x9C"s, "Build " + kReplacement,
         "Term\xC3\xA2\xC2\x9C"},
        {"an overlong encoding",
         "\xC0\xAF"
         "etc",
         "x\0\xC0\xAF"s, kReplacement + kReplacement + "etc", "\xC3\x80\xC2\xAF"},
        {"a NUL inside", "make\0 -j8 && rm"s, "build\0Make\0r"s, "make", "Make"},
    };
    std::int32_t pid = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++pid;
        const Window window = desktop.makeWindow(300, 200, pid, "plain");
        setText(client, window, "_NET_WM_NAME", XInternAtom(client, "UTF8_STRING", False), c.title);
        setText(client, window, "WM_CLASS", XA_STRING, c.wmClass + '\0');
        // Read when it comes to the front, so after its properties are set.
        desktop.activate(elsewhere);
        ASSERT_TRUE(eventually([&] { return front.frontmostPID() == 2000; }, 20s));
        desktop.activate(window);
        ASSERT_TRUE(eventually([&] { return front.frontmostPID() == pid; }, 20s));

        // The window list names the window as it shows; the watch editor
        // makes the watch from that, and the watch is saved and read again.
        TempFolder support("korvid-foreign-text");
        VirtualMainQueue queue;
        LiveActivityCenter center(queue);
        FakeWindowCapture capture;
        FakeTextRecognizer recognizer;
        FakeSoundPlayer sounds;
        PlatformWatchScreen screen(windowList, capture, recognizer, workspace);
        const auto makeWatches = [&] {
            WatchService::Backends backends{
                .queue = queue, .activities = center, .screen = screen, .sounds = sounds, .workspace = workspace};
            backends.supportFolder = support.path();
            backends.background = [](std::function<void()> job) { job(); };
            return std::make_unique<WatchService>(std::move(backends));
        };
        std::optional<WatchWindow> shown;
        ASSERT_TRUE(eventually(
            [&] {
                for (const auto& w : screen.windows(true).value_or(std::vector<WatchWindow>{}))
                    if (w.windowID == window && w.title == c.expectedTitle) shown = w;
                return shown.has_value();
            },
            20s));
        ASSERT_TRUE(shown->application);
        EXPECT_EQ(shown->application->bundleID, c.expectedApplication);
        {
            auto watches = makeWatches();
            RegionWatch watch;
            watch.name = shown->application->name;
            watch.appBundleID = shown->application->bundleID;
            watch.appName = shown->application->name;
            watch.windowTitle = shown->title.value_or("");
            watch.windowID = shown->windowID;
            watches->add(watch);
        }
        auto reread = makeWatches();
        ASSERT_EQ(reread->watches().value().size(), 1u) << TempFolder::read(support / "watches.json");
        EXPECT_EQ(reread->watches().value()[0].windowTitle, c.expectedTitle);
        EXPECT_EQ(reread->watches().value()[0].appBundleID, c.expectedApplication);

        // The clipboard names the copy's source by the window in front, as the application does.
        ClipboardTesting::ClipboardFixture clipboard;
        clipboard.service->start();
        const auto identity = front.frontmostWindow();
        ASSERT_TRUE(identity);
        clipboard.copiedText("copied", workspace.applicationID(*identity));
        clipboard.service->stop();
        clipboard.makeService();
        clipboard.service->start();
        ASSERT_EQ(clipboard.entries().size(), 1u) << TempFolder::read(clipboard.service->historyFile());
        EXPECT_EQ(clipboard.entries()[0].sourceBundleID, c.expectedApplication);
    }
}

}  // namespace
