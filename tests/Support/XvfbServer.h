#pragma once

// A private Xvfb server for one test: started on a free display number that
// the server picks itself (-displayfd), stopped when the object goes.

#include <optional>
#include <string>
#include <sys/types.h>

class XvfbServer {
public:
    // `screen` is Xvfb's screen geometry, WIDTHxHEIGHTxDEPTH.
    explicit XvfbServer(const std::string& screen = "1280x800x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0 && !display_.empty(); }
    pid_t pid() const { return pid_; }
    // Kills the server at once, as a crash would, and waits for it to end.
    void kill();
    // ":N", usable as a display name.
    const std::string& display() const { return display_; }
    // Why the server could not be started.
    const std::string& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string failure_;
};
