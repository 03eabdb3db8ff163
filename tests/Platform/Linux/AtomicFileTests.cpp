#include "Platform/AtomicFile.h"
#include "Platform/HomeFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class AtomicFileTests : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvid-atomicfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static mode_t modeOf(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    std::size_t entries(const fs::path& folder) const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
        return n;
    }

    fs::path root_;
};

TEST_F(AtomicFileTests, ModeIsExactWhenGivenAndFollowsTheUmaskOtherwise) {
    const struct {
        mode_t umask;
        std::optional<mode_t> mode;
        mode_t expected;
    } cases[] = {
        {022, std::nullopt, 0644},
        {077, std::nullopt, 0600},
        {022, 0600, 0600},
        {077, 0644, 0644},  // an explicit mode is meant exactly
    };
    const mode_t saved = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        ::umask(c.umask);
        const fs::path file = root_ / "sub" / "file.json";
        fs::remove(file);
        ASSERT_FALSE(AtomicFile::write(file, "{}", c.mode));
        EXPECT_EQ(modeOf(file), c.expected);
        // Replacing an existing file gives the new file the mode, too.
        ASSERT_FALSE(AtomicFile::write(file, "[]", c.mode));
        EXPECT_EQ(modeOf(file), c.expected);
        EXPECT_EQ(read(file), "[]");
        EXPECT_EQ(entries(file.parent_path()), 1u) << "no temporary file may be left behind";
    }
    ::umask(saved);
}

TEST_F(AtomicFileTests, ConcurrentWritersLeaveOneCompleteFile) {
    const fs::path file = root_ / "shared.txt";
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            const std::string content(64 * 1024, char('a' + t));
            for (int i = 0; i < 20; ++i) EXPECT_FALSE(AtomicFile::write(file, content));
        });
    for (auto& w : writers) w.join();
    const std::string content = read(file);
    ASSERT_EQ(content.size(), 64u * 1024);
    EXPECT_EQ(content.find_first_not_of(content[0]), std::string::npos) << "one writer's content, never a mix";
    EXPECT_EQ(entries(root_), 1u);
}

TEST_F(AtomicFileTests, FailureAnswersTheReasonAndKeepsTheOldFile) {
    const fs::path blocker = root_ / "plain-file";
    std::ofstream(blocker) << "old";
    const auto error = AtomicFile::write(blocker / "inside.json", "{}");
    EXPECT_TRUE(error);
    EXPECT_EQ(read(blocker), "old");
}

// A file written as its producer streams it is whole or not there: pieces
// of every size (around the buffer's) make the file exactly; a producer that
// gives up or throws half-way leaves the old file and no temporary file, and
// its failure or exception reaches the caller.
TEST_F(AtomicFileTests, AStreamedFileIsWrittenWholeOrNotAtAll) {
    const std::size_t buffer = AtomicFile::Output::kBufferBytes;
    const std::vector<std::size_t> sizes{1, 10, buffer - 11, buffer, 1, 3 * buffer + 7, 0, 5};
    std::string whole;
    for (std::size_t i = 0; i < sizes.size(); ++i) whole += std::string(sizes[i], static_cast<char>('a' + i));
    const auto pieces = [&](AtomicFile::Output& out) {
        std::size_t at = 0;
        for (std::size_t size : sizes) {
            out.write(std::string_view(whole).substr(at, size));
            at += size;
        }
    };
    const struct {
        const char* name;
        std::function<std::error_code(AtomicFile::Output&)> produce;
        std::error_code failure;
        bool throws;
    } cases[] = {
        {"pieces", [&](AtomicFile::Output& out) { return pieces(out), std::error_code(); }, {}, false},
        {"given up half-way",
         [&](AtomicFile::Output& out) {
             pieces(out);
             return std::make_error_code(std::errc::operation_canceled);
         },
         std::make_error_code(std::errc::operation_canceled), false},
        {"thrown half-way",
         [&](AtomicFile::Output& out) -> std::error_code {
             pieces(out);
             throw std::runtime_error("encoding failed");
         },
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root_ / "history.json";
        std::ofstream(file) << "old";
        std::error_code answer;
        bool thrown = false;
        try {
            answer = AtomicFile::writeStream(file, c.produce);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, c.throws);
        EXPECT_EQ(answer, c.failure);
        EXPECT_EQ(read(file), c.failure || c.throws ? "old" : whole);
        EXPECT_EQ(entries(root_), 1u) << "no temporary file may be left behind";
    }
}

TEST_F(AtomicFileTests, TemporariesOfWritersThatNoLongerRunAreRemoved) {
    // A process that has ended: its pid names no process any more.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone), ours = std::to_string(::getpid());
    const std::vector<std::string> kept = {
        "clipboard.json.tmp-" + ours + "-3",  // this process may still rename it
        "clipboard.json.tmp-1-0",  // a running process's
        "clipboard.json.tmp-x-1",  // not a writer's name
        "notes.tmp-" + dead,  // no counter
        "clipboard.json",
    };
    for (const auto& name : kept) std::ofstream(root_ / name) << "keep";
    std::ofstream(root_ / ("clipboard.json.tmp-" + dead + "-0")) << "half a history";
    std::ofstream(root_ / ("notes.json.tmp-" + dead + "-12")) << "half the notes";
    fs::create_directory(root_ / ("folder.tmp-" + dead + "-1"));  // not a file of ours

    EXPECT_EQ(AtomicFile::removeStaleTemporaries(root_), 2);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root_)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    expected.push_back("folder.tmp-" + dead + "-1");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// Sets or unsets HOME for the life of the object.
class ScopedHome {
public:
    explicit ScopedHome(const char* value) {
        if (const char* old = std::getenv("HOME")) previous_ = old;
        if (value)
            ::setenv("HOME", value, 1);
        else
            ::unsetenv("HOME");
    }
    ~ScopedHome() {
        if (previous_)
            ::setenv("HOME", previous_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    std::optional<std::string> previous_;
};

TEST(HomeFolderTests, HomeVariableFirstThenTheUserDatabase) {
    const passwd* entry = ::getpwuid(::getuid());
    const fs::path fromDatabase = entry && entry->pw_dir && *entry->pw_dir ? entry->pw_dir : "/";
    const struct {
        const char* home;
        fs::path expected;
    } cases[] = {{"/home/someone", "/home/someone"}, {"", fromDatabase}, {nullptr, fromDatabase}};
    for (const auto& c : cases) {
        ScopedHome home(c.home);
        EXPECT_EQ(HomeFolder::path(), c.expected) << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
