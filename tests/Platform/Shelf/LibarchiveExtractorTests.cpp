// ZIP extraction with libarchive: ordinary archives, entries that try to
// escape the folder, other formats, the free-space stop and cancelling.

#include "Platform/Linux/Engines/LibarchiveExtractor.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace LibarchiveExtractorTests {

namespace {

using namespace ShelfFixtures;
using ShelfFixtures::TempFolder;
using Outcome = ArchiveExtractor::Outcome;

class LibarchiveExtractorTest : public ::testing::Test {
protected:
    fs::path folderFor(const std::string& name) {
        auto path = temp / name;
        fs::create_directories(path);
        return path;
    }
    TempFolder temp;
    // The test machine's own disk may be nearly full: only the free-space
    // test below sees a disk, a made-up one.
    LibarchiveExtractor extractor{[](const fs::path&) { return std::optional<LibarchiveExtractor::Space>{}; }};
    std::function<bool()> never = [] { return false; };
};

TEST_F(LibarchiveExtractorTest, ExtractsWhatZipWrote) {
    const auto photos = folderFor("Photos");
    writeFile(photos / "a.txt", "alpha");
    fs::create_directories(photos / "inner");
    writeFile(photos / "inner" / "b.txt", "beta");
    ASSERT_EQ(runTool({"/usr/bin/zip", "-r", "-q", (temp / "Photos.zip").string(), "Photos"}, temp.path()).status, 0);

    const auto cwd = fs::current_path();
    const auto out = folderFor("out");
    EXPECT_EQ(extractor.extractZip(temp / "Photos.zip", out, never), Outcome::extracted);
    EXPECT_EQ(treeOf(out), (std::vector<std::string>{"Photos", "Photos/a.txt", "Photos/inner", "Photos/inner/b.txt"}));
    EXPECT_EQ(readFile(out / "Photos" / "inner" / "b.txt"), "beta");
    EXPECT_EQ(fs::current_path(), cwd);  // the process stays where it was
}

TEST_F(LibarchiveExtractorTest, EntriesOutsideTheFolderWriteNothingOutside) {
    const auto outside = folderFor("outside");
    const auto out = folderFor("deep/out");
    writeZip(temp / "evil.zip", {{"good.txt", "fine"},
                                 {"../escaped.txt", "dotdot"},
                                 {(outside / "absolute.txt").string(), "absolute"},
                                 {"link", "", outside.string()},
                                 {"link/through.txt", "through a link"},
                                 {"after.txt", "still extracted"}});
    EXPECT_EQ(extractor.extractZip(temp / "evil.zip", out, never), Outcome::extracted);
    EXPECT_EQ(treeOf(outside), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(temp / "deep" / "escaped.txt"));
    EXPECT_EQ(readFile(out / "good.txt"), "fine");
    EXPECT_EQ(readFile(out / "after.txt"), "still extracted");
}

TEST_F(LibarchiveExtractorTest, OnlyZipArchivesAreRead) {
    const auto source = folderFor("src");
    writeFile(source / "x.txt", "x");
    ASSERT_EQ(runTool({"/bin/tar", "-czf", (temp / "x.tar.gz").string(), "-C", source.string(), "x.txt"}).status, 0);
    writeFile(temp / "notes.zip", "just text\n");
    for (const char* name : {"x.tar.gz", "notes.zip", "missing.zip"}) {
        const auto out = folderFor(std::string("out-") + name);
        EXPECT_EQ(extractor.extractZip(temp / name, out, never), Outcome::failed) << name;
        EXPECT_EQ(treeOf(out), std::vector<std::string>{}) << name;
    }
}

TEST_F(LibarchiveExtractorTest, StopsBeforeTheDiskFallsBelowFivePercentFree) {
    // 10,000 bytes in all, 1,000 free: 500 must stay free.
    LibarchiveExtractor tight([](const fs::path&) { return LibarchiveExtractor::Space{1000, 10000}; });
    writeZip(temp / "small.zip", {{"a.txt", std::string(400, 'a')}});
    writeZip(temp / "large.zip", {{"a.txt", std::string(400, 'a')}, {"b.txt", std::string(600, 'b')}});
    EXPECT_EQ(tight.extractZip(temp / "small.zip", folderFor("small"), never), Outcome::extracted);
    EXPECT_EQ(tight.extractZip(temp / "large.zip", folderFor("large"), never), Outcome::lowDiskSpace);
}

TEST_F(LibarchiveExtractorTest, Cancelled) {
    writeZip(temp / "a.zip", {{"a.txt", "a"}});
    const auto out = folderFor("out");
    EXPECT_EQ(extractor.extractZip(temp / "a.zip", out, [] { return true; }), Outcome::cancelled);
    EXPECT_EQ(treeOf(out), std::vector<std::string>{});
}

}  // namespace

}  // namespace LibarchiveExtractorTests
