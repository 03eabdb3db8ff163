// Clean mode on a private desktop (Xvfb with openbox) as in the application:
// the controller over the X11 grab and the Qt main queue. Another
// application's window (xev) hears nothing while it is on, xdotool's five
// Escapes 0.2 s apart end it, and a keyboard held by another client makes
// the start fail with the log line.

#include "Features/Quick/CleanModeOverlay.h"
#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/X11InputGrab.h"
#include "Platform/Qt/QtMainQueue.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Quick/CleanModeController.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/Support/Xdotool.h"
#include "tests/TestComponents.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Last: Xlib's macros clash with the headers above.
#include <X11/Xlib.h>

namespace {

class CleanModeOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(desktop.ready(), desktop.failure());
        REQUIRE_COMPONENT(TestComponents::findProgram("xdotool"), "needs xdotool (scripts/setup installs it)");
        REQUIRE_COMPONENT(TestComponents::findProgram("xev"), "needs xev (x11-utils; scripts/setup installs it)");
        access.accessibilityAccess = SessionAccess::granted;
        clean.setOverlays(&overlays);

        ChildProcessOptions options;
        options.executable = *TestComponents::findProgram("xev");
        options.arguments = {"-geometry", "400x300+100+100", "-event", "keyboard",
                             "-event",    "button",          "-event", "structure"};
        options.environment = {{"DISPLAY", desktop.display()}};
        options.output = ChildProcessOptions::Stream::pipe;
        std::error_code error;
        xev = ChildProcess::spawn(options, error);
        ASSERT_TRUE(xev) << error.message();
        ASSERT_TRUE(xevPrints("MapNotify")) << "xev's window did not appear";
        // Focused, with the pointer over it, wherever the window manager put it.
        xdotool({"search", "--sync", "--name", "Event Tester", "windowfocus", "--sync", "mousemove", "--window", "%1",
                 "50", "50"});
        // Before: the window hears a key and a click.
        xdotool({"key", "b", "click", "1"});
        ASSERT_TRUE(xevPrints("KeyPress")) << xevOutput_;
        ASSERT_TRUE(xevPrints("ButtonPress")) << xevOutput_;
    }

    // Runs xdotool on the private desktop.
    void xdotool(std::vector<std::string> arguments) {
        ASSERT_TRUE(Xdotool::run(desktop.display(), std::move(arguments)));
    }

    // Runs the Qt event loop (the main queue) until `done` holds or `limit` ms passed.
    static bool pumpUntil(const std::function<bool()>& done, int limit = 20000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() >= limit) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    static void pumpFor(int milliseconds) {
        pumpUntil([] { return false; }, milliseconds);
    }

    // Whether xev printed an event line starting with `event` after what was
    // read before, within `limit` ms.
    bool xevPrints(const std::string& event, int limit = 20000) {
        const size_t from = xevRead_;
        const bool seen = pumpUntil(
            [&] {
                readXev();
                return xevOutput_.find("\n" + event + " event", from) != std::string::npos;
            },
            limit);
        return seen;
    }
    // Marks everything xev printed so far as read.
    void skipXev() {
        readXev();
        xevRead_ = xevOutput_.size();
    }
    void readXev() {
        pollfd pfd{xev->output().get(), POLLIN, 0};
        char buffer[4096];
        while (::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN)) {
            const ssize_t n = ::read(pfd.fd, buffer, sizeof buffer);
            if (n <= 0) break;
            xevOutput_.append(buffer, static_cast<size_t>(n));
        }
    }

    OpenboxDesktop desktop;
    QtMainQueue queue;
    FakePrivacyAccess access;
    FakeUserDefaults defaults;
    Permissions permissions{access, defaults, queue};
    X11InputGrab grab{[this](std::function<void()> work) { queue.post(std::move(work)); }, desktop.display().c_str()};
    CleanModeController clean{queue, grab, permissions};
    QtCleanModeOverlays overlays{clean, queue};
    std::unique_ptr<ChildProcess> xev;
    std::string xevOutput_ = "\n";
    size_t xevRead_ = 0;
};

TEST_F(CleanModeOnX11, OtherWindowsHearNothingAndFiveEscapesEndIt) {
    LogCapture log;
    skipXev();
    clean.start();
    ASSERT_TRUE(clean.active.value());

    xdotool({"key", "a", "click", "1"});
    EXPECT_FALSE(xevPrints("KeyPress", 500)) << xevOutput_.substr(xevRead_);
    EXPECT_FALSE(xevPrints("ButtonPress", 100)) << xevOutput_.substr(xevRead_);

    for (int i = 0; i < 5; ++i) {
        xdotool({"key", "Escape"});
        if (i < 4) pumpFor(200);
    }
    ASSERT_TRUE(pumpUntil([&] { return !clean.active.value(); })) << "escapes counted: " << clean.escapes.value();
    EXPECT_EQ(clean.escapes.value(), 5);
    // The Escapes were held back too.
    EXPECT_FALSE(xevPrints("KeyPress", 100)) << xevOutput_.substr(xevRead_);
    // How many of the releases arrived before the grab ended depends on the
    // server's timing; at least the five Escapes that ended it were held back.
    const std::string off = log.messages("app").back();
    const std::string prefix = "clean mode: off after ", suffix = " blocked events";
    ASSERT_EQ(off.rfind(prefix, 0), 0u) << off;
    ASSERT_GT(off.size(), prefix.size() + suffix.size()) << off;
    ASSERT_EQ(off.substr(off.size() - suffix.size()), suffix) << off;
    EXPECT_GE(std::stoi(off.substr(prefix.size())), 5) << off;

    // Off: the window hears keys again.
    skipXev();
    xdotool({"key", "c"});
    EXPECT_TRUE(xevPrints("KeyPress")) << xevOutput_.substr(xevRead_);
}

TEST_F(CleanModeOnX11, AKeyboardHeldByAnotherClientFailsTheStart) {
    LogCapture log;
    Display* other = desktop.client();
    ASSERT_EQ(XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(other, False);
    clean.start();
    EXPECT_FALSE(clean.active.value());
    EXPECT_EQ(log.messages("app"), (std::vector<std::string>{"clean mode: event tap failed"}));
    XUngrabKeyboard(other, CurrentTime);
    XSync(other, False);
}

}  // namespace
