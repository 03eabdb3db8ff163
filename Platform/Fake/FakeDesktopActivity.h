#pragma once

// The frontmost application and desktop signals, set and sent by the test;
// counts the requests to give the focus back.

#include "Platform/DesktopActivity.h"
#include "Platform/Subject.h"

class FakeDesktopActivity final : public DesktopActivity {
public:
    std::optional<std::int32_t> frontmostPID() const override { return frontmost_; }
    std::optional<WindowIdentity> frontmostWindow() const override { return window_; }
    bool activateFrontmost() override {
        ++activations_;
        return frontmost_.has_value();
    }
    Publisher<std::monostate> applicationActivated() const override { return activated_.publisher(); }
    Publisher<std::monostate> activeSpaceChanged() const override { return spaceChanged_.publisher(); }
    Publisher<std::monostate> windowsChanged() const override { return windowsChanged_.publisher(); }

    void setFrontmost(std::optional<std::int32_t> pid) { frontmost_ = pid; }
    // As the window system would: the signals.
    void activate(std::optional<std::int32_t> pid) {
        frontmost_ = pid;
        activated_.send(std::monostate{});
    }
    // A window of another application comes to the front.
    void activate(WindowIdentity window) {
        frontmost_ = window.pid;
        window_ = std::move(window);
        activated_.send(std::monostate{});
    }
    void switchSpace() { spaceChanged_.send(std::monostate{}); }
    void openOrCloseWindow() { windowsChanged_.send(std::monostate{}); }

    int activations() const { return activations_; }

private:
    std::optional<std::int32_t> frontmost_;
    std::optional<WindowIdentity> window_;
    Subject<std::monostate> activated_;
    Subject<std::monostate> spaceChanged_;
    Subject<std::monostate> windowsChanged_;
    int activations_ = 0;
};
