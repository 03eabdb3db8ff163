#include "Platform/Fake/LogCapture.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/AppResources.h"
#include "tests/Support/WithoutPermissionOverride.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous_)
            setenv(name_, previous_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

class AppPathsTests : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvid-apppaths-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        supportEnv_.emplace(AppPaths::kSupportDirVariable, (root_ / "support").string());
    }
    void TearDown() override {
        supportEnv_.reset();
        std::error_code ec;
        fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

    fs::path root_;
    std::optional<ScopedEnv> supportEnv_;
};

struct Note {
    std::string text;
    Date created;
    friend void to_json(nlohmann::json& j, const Note& n) { j = {{"text", n.text}, {"created", n.created}}; }
};

struct Stamp {
    Date at;
    nlohmann::json toJson() const { return {{"at", at}}; }
};

TEST_F(AppPathsTests, SupportFolderFollowsOverrideThenXdgDataHomeThenHome) {
    const struct {
        std::optional<std::string> override, xdg, home;
        std::string expected;
    } cases[] = {
        {"/srv/k", "/data", "/home/u", "/srv/k"},
        {std::nullopt, "/data", "/home/u", "/data/Korvid"},
        {"", "/data", "/home/u", "/data/Korvid"},
        {std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/Korvid"},
        {std::nullopt, "relative/dir", "/home/u", "/home/u/.local/share/Korvid"},
    };
    for (const auto& c : cases) {
        ScopedEnv a(AppPaths::kSupportDirVariable, c.override), b("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(AppPaths::support(), fs::path(c.expected));
    }
    EXPECT_FALSE(fs::exists(root_ / "support")) << "support() must not create the folder";
}

TEST_F(AppPathsTests, DirectoryCreatesTheFolderAndAlwaysReturnsThePath) {
    fs::path shelf = AppPaths::directory("Shelf");
    EXPECT_EQ(shelf, root_ / "support" / "Shelf");
    EXPECT_TRUE(fs::is_directory(shelf));
    writeFile(shelf / "keep", "x");
    EXPECT_EQ(AppPaths::directory("Shelf"), shelf);
    EXPECT_EQ(read(shelf / "keep"), "x");

    writeFile(root_ / "plain-file", "");
    ScopedEnv impossible(AppPaths::kSupportDirVariable, (root_ / "plain-file").string());
    EXPECT_EQ(AppPaths::directory("Clipboard"), root_ / "plain-file" / "Clipboard");
}

TEST_F(AppPathsTests, WriteJSONCreatesMissingFoldersAndWritesCompactJSONWithUnixDates) {
    LogCapture log;
    fs::path file = root_ / "support" / "deep" / "notes.json";
    std::vector<Note> notes{{"a", Date::fromSecondsSince1970(1767225600.25)}};
    EXPECT_TRUE(AppPaths::writeJSON(notes, file));
    EXPECT_EQ(read(file), R"([{"created":1767225600.25,"text":"a"}])");

    EXPECT_TRUE(AppPaths::writeJSON(Stamp{Date::fromSecondsSince1970(12.5)}, file));
    EXPECT_EQ(read(file), R"({"at":12.5})");

    // Outside writeJSON a Date keeps the default form, seconds since 2001.
    EXPECT_EQ(nlohmann::json(Date::fromReferenceSeconds(3)).get<double>(), 3.0);

    EXPECT_TRUE(log.records().empty());
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file may be left behind";
}

// Bytes that are not UTF-8 never fail the write: they go out as U+FFFD, and
// the log names the file once per file however often it is written so.
TEST_F(AppPathsTests, MendedWriteLogsOneLineNamingTheFileOncePerFile) {
    LogCapture log;
    const fs::path notes = root_ / "support" / "notes.json";
    const fs::path quick = root_ / "support" / "quick.json";
    const nlohmann::json bad{{"title", std::string("Caf\xE9 \xC0\xAF")}};
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(AppPaths::writeJSON(bad, notes));
        EXPECT_TRUE(AppPaths::writeJSON(nlohmann::ordered_json{{"title", "\xFF"}}, quick));
        EXPECT_TRUE(AppPaths::writeJSON(nlohmann::json{{"title", "Caf\xC3\xA9 \xEF\xBF\xBD"}}, root_ / "valid.json"));
    }
    EXPECT_EQ(read(notes), "{\"title\":\"Caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\"}");
    EXPECT_EQ(read(quick), "{\"title\":\"\xEF\xBF\xBD\"}");

    const auto lines = log.messages("app");
    ASSERT_EQ(lines.size(), 2u) << "one line per mended file; none for valid text, U+FFFD of its own included";
    EXPECT_EQ(lines[0], "notes.json held text that is not UTF-8: wrote U+FFFD in place of the bad bytes");
    EXPECT_EQ(lines[1], "quick.json held text that is not UTF-8: wrote U+FFFD in place of the bad bytes");
    EXPECT_EQ(log.records()[0].level, LogLevel::error);
}

TEST_F(AppPathsTests, FailedWriteLogsOneLineAndLeavesTheOldFileAlone) {
    const fs::path locked = root_ / "locked";
    fs::create_directories(locked);
    writeFile(locked / "notes.json", "old");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    writeFile(root_ / "plain-file", "old");

    const struct {
        const char* name;
        fs::path destination;
        nlohmann::json value;
        std::string expectedMessage;
        fs::path untouched;
    } cases[] = {
        {"read-only folder",
         locked / "notes.json",
         {1, 2},
         "Write notes.json failed: Permission denied",
         locked / "notes.json"},
        {"parent is a file", root_ / "plain-file" / "quick.json", {1}, "", root_ / "plain-file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        bool written = true;
        withoutPermissionOverride([&] { written = AppPaths::writeJSON(c.value, c.destination); });
        EXPECT_FALSE(written);
        auto lines = log.messages("app");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(log.records()[0].level, LogLevel::error);
        EXPECT_EQ(log.records()[0].format, "Write %{public}s failed: %{public}s");
        const std::string prefix = "Write " + c.destination.filename().string() + " failed: ";
        EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        EXPECT_GT(lines[0].size(), prefix.size());
        if (!c.expectedMessage.empty()) {
            EXPECT_EQ(lines[0], c.expectedMessage);
        }
        EXPECT_EQ(lines[0].find(root_.string()), std::string::npos) << "only the file name is logged";
        EXPECT_EQ(read(c.untouched), "old");
    }
}

// A file written as its producer streams it: what it writes, or on any
// failure one line naming the file and why, with the old file kept and no
// temporary file left. Over the limit the line gives the whole size, as
// writeJSON's does; mended text is logged as writeJSON logs it.
TEST_F(AppPathsTests, StreamedWriteWritesWhatItsProducerWritesOrLogsOneLineAndKeepsTheOldFile) {
    const std::string piece(40'000, 'x');
    const auto threePieces = [&piece](AppPaths::StreamedWrite& out) {
        for (int i = 0; i < 3; ++i) out.write(piece);
    };
    const struct {
        const char* name;
        std::function<void(AppPaths::StreamedWrite&)> produce;
        std::size_t limit;
        std::string written;  // empty: the old file stays
        std::vector<std::string> lines;
    } cases[] = {
        {"within the limit", threePieces, 120'000, piece + piece + piece, {}},
        {"over the limit",
         threePieces,
         100'000,
         "",
         {"Write history.json failed: 120000 bytes, more than its limit of 100000 bytes"}},
        {"given up",
         [&](AppPaths::StreamedWrite& out) {
             out.write(piece);
             out.fail("the list changed");
             EXPECT_FALSE(out.goesOn());
             out.write(piece);
         },
         1'000'000,
         "",
         {"Write history.json failed: the list changed"}},
        {"thrown",
         [&](AppPaths::StreamedWrite& out) {
             out.write(piece);
             throw std::runtime_error("no memory");
         },
         1'000'000,
         "",
         {"Write history.json failed: no memory"}},
        {"mended",
         [](AppPaths::StreamedWrite& out) {
             out.write("[\"\xEF\xBF\xBD\"]");
             out.mended();
         },
         1'000'000,
         "[\"\xEF\xBF\xBD\"]",
         {"history.json held text that is not UTF-8: wrote U+FFFD in place of the bad bytes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own for each case: a write after failed ones also says it was written again.
        const fs::path folder = root_ / "support" / c.name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeFile(folder / "history.json", "old");
        LogCapture log;
        EXPECT_EQ(AppPaths::writeStreamed(folder / "history.json", c.produce, 0600, c.limit), !c.written.empty());
        EXPECT_EQ(read(folder / "history.json"), c.written.empty() ? "old" : c.written);
        EXPECT_EQ(log.messages("app"), c.lines);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
        EXPECT_EQ(files, 1u) << "no temporary file may be left behind";
    }
}

TEST(AppResourcesTests, TextWithoutTranslationShowsItsEnglishForm) {
    EXPECT_EQ(AppResources::localized("Check for Updates…"), "Check for Updates…");
}

}  // namespace
