#include "tests/IslandCore/API/HTTPParserProperties.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The committed fuzzing corpus (scripts/fuzz adds to it) keeps its
// properties in every build, fuzzer or not.
TEST(HTTPParserCorpus, EveryCommittedInputKeepsTheParserProperties) {
    const std::filesystem::path folder =
        std::filesystem::path(TestPaths::source()) / "tests/IslandCore/API/http-corpus";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_EQ(HTTPParserProperties::fault(input), "") << entry.path().filename();
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
