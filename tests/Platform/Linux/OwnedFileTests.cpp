// Reading a file Korvid owns whatever stands in its place, and keeping one
// that cannot be used under a numbered name.

#include "Platform/OwnedFile.h"

#include "tests/Support/TempFolder.h"
#include "tests/Support/WithoutPermissionOverride.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace OwnedFileTests {

namespace {

using Outcome = OwnedFile::Outcome;

TEST(OwnedFileTests, ReadsARegularFileWithinItsLimitAndNothingElse) {
    TempFolder folder("korvid-ownedfile");
    const fs::path file = folder / "store.json";
    const struct {
        const char* name;
        std::function<void()> arrange;
        Outcome outcome;
        std::string bytesOrProblem;
    } cases[] = {
        {"missing", [] {}, Outcome::missing, ""},
        {"in a missing folder", [&] { fs::remove_all(folder.path()); }, Outcome::missing, ""},
        {"at the limit", [&] { TempFolder::write(file, "[1234567]"); }, Outcome::read, "[1234567]"},
        {"empty", [&] { TempFolder::write(file, ""); }, Outcome::read, ""},
        {"one byte over the limit", [&] { TempFolder::write(file, "[12345678]"); }, Outcome::unusable,
         "10 bytes, more than its limit of 9 bytes"},
        {"a folder", [&] { fs::create_directories(file / "inside"); }, Outcome::unusable, "Is a directory"},
        // Opening a pipe for reading would wait for a writer.
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, Outcome::unusable, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.path());
        fs::create_directories(folder.path());
        c.arrange();
        const OwnedFile::Contents contents = OwnedFile::read(file, 9);
        EXPECT_EQ(contents.outcome, c.outcome);
        EXPECT_EQ(c.outcome == Outcome::unusable ? contents.problem : contents.bytes, c.bytesOrProblem);
    }
}

TEST(OwnedFileTests, AFileWithoutReadPermissionIsUnusable) {
    TempFolder folder("korvid-ownedfile");
    TempFolder::write(folder / "store.json", "[]");
    fs::permissions(folder / "store.json", fs::perms::none);
    // Root reads a file of mode 000; this thread cannot.
    withoutPermissionOverride([&] {
        if (::access((folder / "store.json").c_str(), R_OK) == 0) GTEST_SKIP() << "mode 000 stays readable here";
        const auto contents = OwnedFile::read(folder / "store.json", 1024);
        EXPECT_EQ(contents.outcome, Outcome::unusable);
        EXPECT_EQ(contents.problem, "Permission denied");
    });
}

TEST(OwnedFileTests, AKeptFileNeverTakesTheNameOfAnEarlierOne) {
    TempFolder folder("korvid-ownedfile");
    const fs::path file = folder / "clipboard.json";
    std::error_code error;
    TempFolder::write(file, "first damaged history");
    EXPECT_EQ(OwnedFile::moveAside(file, "unreadable", 1767225600, error),
              folder / "clipboard.json.unreadable-1767225600");
    EXPECT_FALSE(error);
    TempFolder::write(file, "second damaged history");
    EXPECT_EQ(OwnedFile::moveAside(file, "unreadable", 1767225600, error),
              folder / "clipboard.json.unreadable-1767225600-2");
    fs::create_directories(file / "a folder in its place");
    EXPECT_EQ(OwnedFile::moveAside(file, "unreadable", 1767225600, error),
              folder / "clipboard.json.unreadable-1767225600-3");
    EXPECT_EQ(TempFolder::read(folder / "clipboard.json.unreadable-1767225600"), "first damaged history");
    EXPECT_EQ(TempFolder::read(folder / "clipboard.json.unreadable-1767225600-2"), "second damaged history");
    EXPECT_TRUE(fs::is_directory(folder / "clipboard.json.unreadable-1767225600-3" / "a folder in its place"));

    EXPECT_EQ(OwnedFile::moveAside(file, "unreadable", 1767225600, error), fs::path());
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

}  // namespace

}  // namespace OwnedFileTests
