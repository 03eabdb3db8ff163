#include "IslandCore/Island/SectionOrderSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using List = std::vector<std::string>;

TEST(SectionOrderSupport, merged) {
    struct Case {
        List stored, known, expected;
    };
    const Case cases[] = {
        {{"b", "x", "b"}, {"a", "b", "c"}, {"b", "a", "c"}},  // stale dropped, duplicates collapse
        {{}, {"a", "b"}, {"a", "b"}},
        {{"c", "a"}, {"a", "b", "c"}, {"c", "a", "b"}},  // unmentioned sections at the end
        {{"A", "a"}, {"a"}, {"a"}},  // exact comparison
        {{"a"}, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SectionOrderSupport::merged(c.stored, c.known), c.expected);
}

TEST(SectionOrderSupport, visibleAndPromoted) {
    EXPECT_EQ(SectionOrderSupport::visible({"a", "b", "c", "b"}, {"b", "z"}), (List{"a", "c"}));

    struct Case {
        std::string id;
        List order, expected;
    };
    const Case cases[] = {
        {"music", {"home", "shelf", "music", "timer"}, {"music", "home", "shelf", "timer"}},
        {"home", {"home", "music"}, {"home", "music"}},  // already first
        {"nope", {"home", "music"}, {"home", "music"}},  // absent
        {"b", {"a", "b", "c", "b"}, {"b", "a", "c", "b"}},  // first occurrence only
    };
    for (const Case& c : cases) EXPECT_EQ(SectionOrderSupport::promoted(c.id, c.order), c.expected) << c.id;
}

TEST(SectionOrderSupport, neighbor) {
    const List order{"a", "b", "c"};
    struct Case {
        std::optional<std::string> id;
        int64_t delta;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"a", 1, "b"},           {"c", 1, "c"},  // clamped, no wrap
        {"a", -1, "a"},          {"b", 5, "c"},         {"x", 1, "a"},
        {std::nullopt, -1, "a"}, {"b", INT64_MAX, "c"}, {"b", INT64_MIN, "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SectionOrderSupport::neighbor(c.id, order, c.delta), c.expected) << c.id.value_or("-") << c.delta;
    EXPECT_EQ(SectionOrderSupport::neighbor("a", {}, 1), std::nullopt);
}

TEST(SectionOrderSupport, moved) {
    const List order{"a", "b", "c", "d"};
    struct Case {
        int64_t from, to;
        List expected;
    };
    const Case cases[] = {
        {0, 2, {"b", "c", "a", "d"}},
        {3, 0, {"d", "a", "b", "c"}},
        {1, 99, {"a", "c", "d", "b"}},  // beyond the end: to the end
        {2, -5, {"c", "a", "b", "d"}},
        {4, 0, order},  // from equal to the count
        {-1, 0, order},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SectionOrderSupport::moved(order, c.from, c.to), c.expected) << c.from << "->" << c.to;
}
