#pragma once

// Screens that the test sets; changing them sends changed().

#include "Platform/Screens.h"
#include "Platform/Subject.h"

class FakeScreens final : public Screens {
public:
    FakeScreens() = default;
    explicit FakeScreens(std::vector<ScreenInfo> screens) : screens_(std::move(screens)) {}

    std::vector<ScreenInfo> screens() const override { return screens_; }
    Publisher<std::monostate> changed() const override { return changed_.publisher(); }

    void setScreens(std::vector<ScreenInfo> screens) {
        screens_ = std::move(screens);
        changed_.send(std::monostate{});
    }

    // A plain screen of the given size in points at the given top-left position.
    static ScreenInfo screen(std::string name, std::uint32_t id, Rect frame, double scale = 1) {
        return ScreenInfo{std::move(name), id, frame, frame, scale};
    }

private:
    std::vector<ScreenInfo> screens_;
    Subject<std::monostate> changed_;
};
