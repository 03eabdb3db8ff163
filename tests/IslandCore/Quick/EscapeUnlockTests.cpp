#include "IslandCore/Quick/EscapeUnlock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Press {
    int64_t keyCode;
    double at;
    bool repeat = false;
};

TEST(EscapeUnlock, CountsRunsOfEscapePresses) {
    constexpr int64_t esc = EscapeUnlock::kEscapeKeyCode;
    constexpr int64_t a = 0;
    const struct {
        const char* name;
        std::vector<Press> presses;
        int64_t count;
        bool unlocked;
    } cases[] = {
        {"five presses 1 s apart", {{esc, 0}, {esc, 1}, {esc, 2}, {esc, 3}, {esc, 4}}, 5, true},
        {"1.5 s gaps still count", {{esc, 0}, {esc, 1.5}, {esc, 3}, {esc, 4.5}, {esc, 6}}, 5, true},
        {"a 2 s pause restarts", {{esc, 0}, {esc, 0.2}, {esc, 0.4}, {esc, 0.6}, {esc, 2.6}}, 1, false},
        {"Esc Esc A Esc", {{esc, 0}, {esc, 0.2}, {a, 0.4}, {esc, 0.6}}, 1, false},
        {"repeats of a held key are ignored",
         {{esc, 0}, {esc, 0.03, true}, {esc, 0.06, true}, {esc, 0.09, true}, {esc, 0.12, true}},
         1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EscapeUnlock unlock(5, 1.5);
        bool unlocked = false;
        for (const Press& p : c.presses)
            unlocked = unlock.registerPress(p.keyCode, p.repeat, Date::fromSecondsSince1970(1000 + p.at));
        EXPECT_EQ(unlock.count(), c.count);
        EXPECT_EQ(unlocked, c.unlocked);
    }
}

}  // namespace
