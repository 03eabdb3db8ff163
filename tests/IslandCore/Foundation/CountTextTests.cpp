// Texts that count things: the form for one thing only for exactly one, the
// number put in place of "%d" and nothing else of the text touched.

#include "IslandCore/Foundation/CountText.h"

#include <gtest/gtest.h>

namespace {

TEST(CountText, OneThingTakesTheFormForOne) {
    const struct {
        const char* one;
        const char* other;
        std::int64_t count;
        const char* expected;
    } cases[] = {
        {"%d item", "%d items", 1, "1 item"},
        {"%d item", "%d items", 0, "0 items"},
        {"%d item", "%d items", 5, "5 items"},
        {"%d item", "%d items", 21, "21 items"},
        {"%d item", "%d items", 1234567, "1234567 items"},
        // What the caller fills later stays as it is.
        {"Copied %d item to %@", "Copied %d items to %@", 1, "Copied 1 item to %@"},
        {"Copied %d item to %@", "Copied %d items to %@", 2, "Copied 2 items to %@"},
        {"at least %d%%", "at least %d%%", 5, "at least 5%%"},
        {"%%d item", "%%d items", 3, "%%d items"},
        // A form may write one thing in words, and a form without "%d" stays whole.
        {"an item", "%d items", 1, "an item"},
        {"%d day", "every day", 7, "every day"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountText::filled(c.one, c.other, c.count), c.expected) << c.one << " / " << c.count;
}

}  // namespace
