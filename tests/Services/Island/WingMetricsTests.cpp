#include "Services/Island/WingMetrics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Installs a measure for one test and puts the previous one back.
class ScopedMeasure {
public:
    explicit ScopedMeasure(WingMetrics::TextMeasure measure)
        : previous_(WingMetrics::setTextMeasure(std::move(measure))) {}
    ~ScopedMeasure() { WingMetrics::setTextMeasure(std::move(previous_)); }

private:
    WingMetrics::TextMeasure previous_;
};

TEST(WingMetricsTests, WingWidthAddsTheMarginsThenRaisesToMinAndLowersToMax) {
    const ScopedMeasure measure([](std::string_view text) { return text == "12:04" ? 30.2 : 100.0 * text.size(); });
    struct Case {
        std::string text;
        double min, max, expected;
    };
    const Case cases[] = {
        {"", 40, 30, 30},  // the maximum wins over the minimum
        {"", 10, 100, 20},  // an empty text still gets its margins
        {"12:04", 40, 90, 51},  // ceil(30.2 + 20)
        {"12:04", 60, 90, 60}, {"long", 40, 90, 90},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WingMetrics::wingWidth(c.text, c.min, c.max), c.expected) << c.text << " " << c.min << " " << c.max;
}

TEST(WingMetricsTests, WithoutAnInstalledMeasureTextIsEstimatedPerCharacter) {
    const ScopedMeasure none(nullptr);
    EXPECT_EQ(WingMetrics::textWidth("abc"), WingMetrics::textWidth("äöü")) << "characters, not bytes";
    EXPECT_GT(WingMetrics::textWidth("abcd"), WingMetrics::textWidth("abc"));
    EXPECT_EQ(WingMetrics::wingWidth("", 40, 30), 30);
}

}  // namespace
