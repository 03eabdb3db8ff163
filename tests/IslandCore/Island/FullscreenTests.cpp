#include "IslandCore/Island/FullscreenConcealGate.h"
#include "IslandCore/Island/FullscreenSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {
const Rect kDisplay(0, 0, 1512, 982);
constexpr int32_t kFront = 42;

Date at(double seconds) { return Date::fromSecondsSince1970(seconds); }
}  // namespace

TEST(FullscreenSupport, isFullscreen) {
    struct Case {
        const char* name;
        std::vector<WindowSample> windows;
        std::optional<int32_t> front;
        bool expected;
    };
    const Case cases[] = {
        {"frontmost window covers the display", {{kFront, 0, kDisplay}}, kFront, true},
        {"no frontmost process", {{kFront, 0, kDisplay}}, std::nullopt, false},
        {"empty window list", {}, kFront, false},
        {"background application", {{7, 0, kDisplay}}, kFront, false},
        {"frontmost window in another layer", {{kFront, 3, kDisplay}}, kFront, false},
        {"1 point narrower still counts", {{kFront, 0, Rect(0, 0, 1511, 982)}}, kFront, true},
        {"1.5 points narrower does not", {{kFront, 0, Rect(0, 0, 1510.5, 982)}}, kFront, false},
        {"offset by 1 point counts", {{kFront, 0, Rect(1, -1, 1512, 983)}}, kFront, true},
        {"shifted by 2 points does not", {{kFront, 0, Rect(0, 2, 1512, 982)}}, kFront, false},
        {"a later sample matches", {{kFront, 0, Rect(0, 0, 800, 600)}, {kFront, 0, kDisplay}}, kFront, true},
        {"null bounds never match", {{kFront, 0, Rect::null()}}, kFront, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FullscreenSupport::isFullscreen(c.windows, c.front, kDisplay, 1), c.expected) << c.name;
}

TEST(FullscreenConcealGate, concealsAfterTheHoldAndRevealsAtOnce) {
    struct Step {
        double t;
        bool fullscreen;
        bool conceal;
    };
    const Step steps[] = {
        {0, true, false},    {0.3, true, false},  {0.59, true, false}, {0.6, true, true},  // at the hold time
        {1.0, true, true},   {1.1, false, false},  // reveals at once
        {1.2, true, false},  {1.5, true, false},  {1.6, false, false},  // a false restarts the hold
        {1.75, true, false}, {2.25, true, false}, {2.5, true, true},
    };
    FullscreenConcealGate gate(0.6);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        EXPECT_EQ(gate.update(s.fullscreen, at(s.t)), s.conceal);
    }
}
