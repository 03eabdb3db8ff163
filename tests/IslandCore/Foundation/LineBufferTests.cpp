#include "IslandCore/Foundation/LineBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct LineCase {
    const char* name;
    int64_t maxLineBytes;
    std::vector<std::string> chunks;
    Lines expected;
    int64_t dropped;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineBufferCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineBufferCases, SplitsChunksIntoLines) {
    const LineCase& c = GetParam();
    LineBuffer buffer(c.maxLineBytes);
    Lines lines;
    for (const auto& chunk : c.chunks)
        for (auto& line : buffer.append(chunk)) lines.push_back(line);
    EXPECT_EQ(lines, c.expected);
    EXPECT_EQ(buffer.droppedLines(), c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    LineBufferTests, LineBufferCases,
    ::testing::Values(LineCase{"JoinsAcrossChunks", 100, {"a\nb", "c\n"}, {"a", "bc"}, 0},
                      LineCase{"SkipsEmptyLines", 100, {"\n\n"}, {}, 0},
                      LineCase{"KeepsCarriageReturn", 100, {"x\r\n"}, {"x\r"}, 0},
                      LineCase{"ExactlyMaxIsDelivered", 4, {"abcd\n"}, {"abcd"}, 0},
                      LineCase{"OneOverMaxIsDropped", 4, {"abcde\n"}, {}, 1},
                      LineCase{"OverlongAcrossChunksCountsOnce", 4, {"abc", "de", "f\ng\n"}, {"g"}, 1},
                      LineCase{"PendingPlusSegmentOverMax", 4, {"ab", "cde\nok\n"}, {"ok"}, 1},
                      LineCase{"UnfinishedLastLineWaits", 100, {"done\npart"}, {"done"}, 0},
                      LineCase{"ManyLinesInOneChunk", 3, {"1\n22\n333\n4444\n55\n"}, {"1", "22", "333", "55"}, 1},
                      LineCase{"ZeroMaxDropsEverything", 0, {"a\n", "\n"}, {}, 1},
                      LineCase{"OnlyLineFeedsAfterDiscardEndTheDiscard", 2, {"abc", "\n", "\n", "xy\n"}, {"xy"}, 1}),
    [](const ::testing::TestParamInfo<LineCase>& testCase) { return std::string(testCase.param.name); });

TEST(LineBufferTests, LargeOverlongLineAcrossChunksCountsOnce) {
    LineBuffer buffer(8);
    EXPECT_TRUE(buffer.append(std::string(1000, 'x')).empty());
    EXPECT_TRUE(buffer.append(std::string(1000, 'y')).empty());
    EXPECT_EQ(buffer.append("tail\nnext\n"), (Lines{"next"}));
    EXPECT_EQ(buffer.droppedLines(), 1);
}

}  // namespace
