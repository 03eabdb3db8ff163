#pragma once

// A private X desktop for one test: an Xvfb server of the given size with
// openbox managing its windows, and a client connection of the test's own
// to make windows with. Torn down with the object.
//
//   OpenboxDesktop desktop("1920x1080x24");
//   if (!desktop.ready()) GTEST_SKIP() << desktop.failure();
//   unsigned long window = desktop.makeWindow(400, 300, 1234);
//
// The header leaves Xlib out (its macros clash with other headers); windows
// are X window ids.

#include "Platform/Linux/ChildProcess.h"
#include "tests/Support/XvfbServer.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

class OpenboxDesktop {
public:
    explicit OpenboxDesktop(const std::string& screen = "1280x800x24");
    ~OpenboxDesktop();
    OpenboxDesktop(const OpenboxDesktop&) = delete;
    OpenboxDesktop& operator=(const OpenboxDesktop&) = delete;

    bool ready() const { return ready_; }
    const std::string& failure() const { return failure_; }
    const std::string& display() const { return server_.display(); }
    struct _XDisplay* client() const {
        return client_;
    }
    // A folder for the test's HOME and XDG folders, removed at the end.
    const std::filesystem::path& home() const { return home_; }
    // The environment of a Qt program shown on this desktop at the desktop's
    // own text scale (a value of none removes the variable).
    std::map<std::string, std::optional<std::string>> programEnvironment() const;

    // Publishes the desktop's text scale (Xft.dpi, 96 is 100 %) as a
    // settings daemon does, for programs started afterwards.
    void setTextScale(int dpi);
    // Fills the desktop with one colour (0xRRGGBB), also as a compositor
    // draws it, from the root pixmap a wallpaper setter names.
    void setWallpaper(std::uint32_t colour);

    // A mapped window of a fixed size naming `pid` as its process, filled with
    // `background` (0xRRGGBB); waits until it is viewable.
    unsigned long makeWindow(int width, int height, std::int32_t pid, const char* title = "test",
                             std::uint32_t background = 0);
    // Asks the window manager to make the window fullscreen (or not).
    void setFullscreen(unsigned long window, bool fullscreen);

    // Moves the pointer with XTest, as a pointing device does: XInput2 raw
    // motion reaches every client (a warp, xdotool's mousemove, sends none on Xvfb).
    void movePointer(int x, int y);
    // Presses and releases a pointer button with XTest where the pointer is.
    void click(int button = 1);
    // The window manager's _NET_ACTIVE_WINDOW and the server's input focus (0 for none).
    unsigned long activeWindow() const;
    unsigned long focusWindow() const;
    // The windows the window manager lists as managed (_NET_CLIENT_LIST);
    // none while it lists nothing at all.
    std::optional<std::vector<unsigned long>> managedWindows() const;
    // Starts a compositing manager (xcompmgr, with `shadows` as `xcompmgr -c`
    // drawing soft shadows under windows) and waits until it owns the screen's
    // _NET_WM_CM_S0; false when it is missing or did not start.
    bool startCompositor(bool shadows = false);
    // Kills the compositing manager started last, as a crash would, and waits
    // until the screen's _NET_WM_CM_S0 has no owner; false when it keeps one.
    bool stopCompositor();
    // Asks the window manager to activate the window, as a pager would.
    void activate(unsigned long window);
    // The path of a program on PATH.
    static std::optional<std::filesystem::path> findProgram(const std::string& name);

private:
    // A client message about `window` to the root window, as pagers send them.
    void sendToRoot(unsigned long window, const char* message, std::array<long, 5> data);
    XvfbServer server_;
    std::filesystem::path home_;
    struct _XDisplay* client_ = nullptr;
    std::unique_ptr<ChildProcess> wm_;
    std::unique_ptr<ChildProcess> compositor_;
    bool ready_ = false;
    std::string failure_;
};
