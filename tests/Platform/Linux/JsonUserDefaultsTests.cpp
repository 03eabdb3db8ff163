#include "Platform/Linux/JsonUserDefaults.h"

#include "Platform/Fake/LogCapture.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/FullDisk.h"
#include "tests/Support/WithoutPermissionOverride.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <csignal>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class JsonUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("korvid-defaults-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        file = folder / "Korvid" / "defaults.json";
    }
    void TearDown() override { fs::remove_all(folder); }

    void writeFile(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::string readFile(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> folderEntries() {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path folder;
    fs::path file;
};

TEST_F(JsonUserDefaultsTest, EveryKindSurvivesARelaunch) {
    const DefaultsValue::Dictionary nested{{"n", 1}, {"list", DefaultsValue::Array{"a", true}}};
    const std::vector<std::pair<std::string, DefaultsValue>> values{
        {"Bool", true},
        {"Int", std::int64_t{-9007199254740993}},
        {"WholeReal", 2.0},
        {"Real", 0.15},
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"Inf", -std::numeric_limits<double>::infinity()},
        {"String", "h\u00e9llo \"quoted\""},
        {"EmptyData", DefaultsValue::Data{}},
        {"Data", DefaultsValue::Data{0, 1, 2, 0xfe, 0xff}},
        {"Data2", DefaultsValue::Data{'{', '}'}},
        {"Array", DefaultsValue::Array{1, 2.5, "x", DefaultsValue::Data{7}}},
        {"Dict", nested},
        {"TagLookalike", DefaultsValue::Dictionary{{"$data", "AAAA"}}},
        {"EmptyDict", DefaultsValue::Dictionary{}},
    };
    {
        JsonUserDefaults defaults(file);
        for (const auto& [key, value] : values) defaults.set(key, value);
        defaults.flush();
        EXPECT_TRUE(defaults.lastWriteSucceeded());
    }
    JsonUserDefaults reread(file);
    for (const auto& [key, value] : values) {
        auto got = reread.object(key);
        ASSERT_TRUE(got) << key;
        EXPECT_EQ(got->kind(), value.kind()) << key;
        if (key == "NaN") {
            EXPECT_TRUE(std::isnan(*got->realValue()));
        } else {
            EXPECT_EQ(*got, value) << key;
        }
    }
    EXPECT_EQ(reread.keys().size(), values.size());
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"defaults.json"});  // no temporary file left behind
}

TEST_F(JsonUserDefaultsTest, ReadsTheFileFormatAsWritten) {
    // The on-disk form is what older and newer builds share: keep it readable as is.
    writeFile(R"({"format":1,"values":{
        "B":false, "I":-3, "R":1.5, "W":2.0, "S":"x", "D":{"$data":"AAEC/w=="}, "E":{"$data":""},
        "N":{"$real":"-inf"}, "A":[1,"a",{"$data":"YQ=="}], "M":{"k":[]}, "T":{"$dictionary":{"$data":"not data"}}}})");
    JsonUserDefaults defaults(file);
    const std::pair<const char*, DefaultsValue> expected[] = {
        {"B", false},
        {"I", -3},
        {"R", 1.5},
        {"W", 2.0},
        {"S", "x"},
        {"D", DefaultsValue::Data{0, 1, 2, 255}},
        {"E", DefaultsValue::Data{}},
        {"N", -std::numeric_limits<double>::infinity()},
        {"A", DefaultsValue::Array{1, "a", DefaultsValue::Data{'a'}}},
        {"M", DefaultsValue::Dictionary{{"k", DefaultsValue::Array{}}}},
        {"T", DefaultsValue::Dictionary{{"$data", "not data"}}},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(defaults.object(key), value) << key;
    EXPECT_EQ(defaults.keys().size(), std::size(expected));
    defaults.set("B", true);
    defaults.flush();
    EXPECT_FALSE(fs::exists(file.parent_path() / "defaults.json.unreadable")) << "a good file is not kept aside";
}

TEST_F(JsonUserDefaultsTest, RemoveAndAbsentKeys) {
    JsonUserDefaults defaults(file);
    EXPECT_FALSE(defaults.object("Missing"));
    EXPECT_FALSE(fs::exists(file)) << "reading writes nothing";
    defaults.set("A", 1);
    defaults.set("B", 2);
    defaults.remove("A");
    defaults.remove("Never");
    defaults.flush();
    EXPECT_EQ(JsonUserDefaults(file).keys(), std::vector<std::string>{"B"});
}

TEST_F(JsonUserDefaultsTest, UnusableFilesAreReportedAtStartAndKeptAsideBeforeTheFirstWrite) {
    struct Case {
        const char* name;
        std::string text;
        const char* keptAs;  // the kept copy's name before "-<seconds>"
        std::vector<std::string> keysLoaded;
        std::string reported;
    };
    const Case cases[] = {
        {"not json",
         "{ this is not",
         "defaults.json.unreadable",
         {},
         "defaults.json could not be used (not valid JSON)"},
        {"wrong shape",
         R"({"values":[]})",
         "defaults.json.unreadable",
         {},
         "defaults.json could not be used (not a settings file)"},
        {"newer format",
         R"({"format":2,"values":{"A":1}})",
         "defaults.json.newer",
         {},
         "defaults.json could not be used (written by a newer version)"},
        {"one bad value",
         R"({"format":1,"values":{"A":1,"B":{"$data":"***"},"C":null}})",
         "defaults.json.unreadable",
         {"A"},
         "defaults.json holds values that cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        writeFile(c.text);
        LogCapture log;
        JsonUserDefaults defaults(file);
        EXPECT_EQ(defaults.keys(), c.keysLoaded);
        EXPECT_EQ(readFile(file), c.text) << "nothing moves until a write";
        ASSERT_EQ(log.messages("app").size(), 1u) << "reported at start";
        EXPECT_TRUE(log.messages("app")[0].starts_with(c.reported)) << log.messages("app")[0];
        defaults.set("Z", true);
        defaults.flush();
        const auto entries = folderEntries();
        ASSERT_EQ(entries.size(), 2u) << testing::PrintToString(entries);
        EXPECT_EQ(entries[0], "defaults.json");
        EXPECT_TRUE(entries[1].starts_with(std::string(c.keptAs) + "-")) << entries[1];
        EXPECT_EQ(readFile(file.parent_path() / entries[1]), c.text);
        ASSERT_EQ(log.messages("app").size(), 2u);
        EXPECT_EQ(log.messages("app")[1], "Kept unusable defaults.json as " + entries[1]);
        EXPECT_EQ(*JsonUserDefaults(file).object("Z"), DefaultsValue(true));
    }
}

TEST_F(JsonUserDefaultsTest, ASecondKeptFileDoesNotReplaceTheFirst) {
    writeFile("garbage one");
    JsonUserDefaults(file).set("A", 1);
    writeFile("garbage two");
    JsonUserDefaults(file).set("A", 2);
    std::vector<std::string> kept;
    for (const auto& name : folderEntries())
        if (name != "defaults.json") kept.push_back(readFile(file.parent_path() / name));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"garbage one", "garbage two"}));
}

TEST_F(JsonUserDefaultsTest, AFolderInPlaceOfTheFileIsReportedAndKept) {
    fs::create_directories(file / "inside");
    LogCapture log;
    {
        JsonUserDefaults defaults(file);
        EXPECT_TRUE(defaults.keys().empty());
        ASSERT_EQ(log.messages("app").size(), 1u);
        EXPECT_TRUE(log.messages("app")[0].starts_with("defaults.json could not be used (Is a directory)"))
            << log.messages("app")[0];
        defaults.set("A", 1);
    }
    const auto entries = folderEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(fs::is_directory(file.parent_path() / entries[1] / "inside")) << entries[1];
    EXPECT_EQ(*JsonUserDefaults(file).object("A"), DefaultsValue(1));
}

TEST_F(JsonUserDefaultsTest, AFailedWriteStaysPendingUntilTheFolderIsWritableAgain) {
    using namespace std::chrono_literals;
    const fs::path config = file.parent_path();
    const auto readOnly = [&] {
        fs::create_directories(config);
        fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec);
    };
    const auto writable = [&] { fs::permissions(config, fs::perms::owner_all); };
    const auto stored = [&](const char* key) { return JsonUserDefaults(file).object(key); };
    // A value whose write failed in the read-only folder; the folder is writable again.
    const auto failedWrite = [&](const char* key, std::int64_t value, std::chrono::milliseconds retry) {
        readOnly();
        auto defaults = std::make_unique<JsonUserDefaults>(file, retry);
        defaults->set(key, value);
        defaults->flush();
        EXPECT_FALSE(defaults->lastWriteSucceeded());
        writable();
        return defaults;
    };
    // Root bypasses the folder's mode; this thread cannot.
    withoutPermissionOverride([&] {
        failedWrite("AtQuit", 1, 1h).reset();
        EXPECT_EQ(stored("AtQuit"), DefaultsValue(1)) << "written at quit";

        auto defaults = failedWrite("OnTimer", 2, 20ms);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!defaults->lastWriteSucceeded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(stored("OnTimer"), DefaultsValue(2)) << "written on the timer, with no other change";
        defaults.reset();

        defaults = failedWrite("Failed", 3, 1h);
        defaults->set("Next", 4);
        defaults->flush();
        EXPECT_EQ(stored("Failed"), DefaultsValue(3)) << "written with the next change";
        EXPECT_EQ(stored("Next"), DefaultsValue(4));
        defaults.reset();

        // The quit's flush, with nothing changed since the write failed.
        defaults = failedWrite("AtFlush", 5, 1h);
        defaults->flush();
        EXPECT_TRUE(defaults->lastWriteSucceeded()) << "the flush did not try the failed write again";
        EXPECT_EQ(stored("AtFlush"), DefaultsValue(5)) << "written at the flush";
    });
}

// A disk that fills up: the writer keeps trying at growing pauses, the log
// says once that the file cannot be written and once that it was written
// again, and the value reaches the file with no other change.
TEST_F(JsonUserDefaultsTest, OnAFullDiskTheWriterKeepsTryingAndLogsOnceEachWay) {
    using namespace std::chrono_literals;
    LogCapture log;
    JsonUserDefaults defaults(file, 20ms);
    defaults.set("Before", 1);
    defaults.flush();
    ASSERT_TRUE(defaults.lastWriteSucceeded());
    {
        FullDisk full;
        defaults.set("During", 2);
        defaults.flush();
        EXPECT_FALSE(defaults.lastWriteSucceeded());
        const std::int64_t failed = defaults.fileWrites();
        // Tries at 20, 40, 80 and 100 ms after it.
        EXPECT_TRUE(eventually([&] { return defaults.fileWrites() >= failed + 4; }));
        EXPECT_FALSE(defaults.lastWriteSucceeded());
    }
    EXPECT_TRUE(eventually([&] { return defaults.lastWriteSucceeded(); }));
    EXPECT_EQ(JsonUserDefaults(file).object("During"), DefaultsValue(2)) << "written with no other change";
    const auto lines = log.messages("app");
    const auto count = [&](const std::string& start) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_EQ(count("Write defaults.json failed: "), 1) << testing::PrintToString(lines);
    EXPECT_EQ(count("Wrote defaults.json again after "), 1) << testing::PrintToString(lines);
}

TEST_F(JsonUserDefaultsTest, AFailedWriteKeepsTheValueAndIsLogged) {
    writeFile("");  // a plain file stands where the folder should be
    const fs::path blocked = file / "defaults.json";
    LogCapture log;
    JsonUserDefaults defaults(blocked);
    defaults.set("A", 1);
    defaults.flush();
    EXPECT_FALSE(defaults.lastWriteSucceeded());
    EXPECT_EQ(defaults.object("A"), DefaultsValue(1)) << "the value stays for this run";
    ASSERT_EQ(log.messages("app").size(), 1u);
    EXPECT_TRUE(log.messages("app")[0].starts_with("Write defaults.json failed: ")) << log.messages("app")[0];
    EXPECT_EQ(readFile(file), "");
}

TEST_F(JsonUserDefaultsTest, ChangesShowAtOnceAndReachTheFileByTheEnd) {
    {
        JsonUserDefaults defaults(file);
        {
            UserDefaults::ChangeGroup group(defaults);
            for (int i = 0; i < 200; ++i) defaults.set("Counter", i);
            defaults.remove("Counter");
            defaults.set("Last", "kept");
            EXPECT_EQ(defaults.object("Last"), DefaultsValue("kept")) << "in memory at once";
            EXPECT_FALSE(defaults.contains("Counter"));
        }
        defaults.flush();
        EXPECT_EQ(defaults.fileWrites(), 1) << "a group is one write";
        defaults.set("Last", "changed");
        defaults.set("Unsaved", 1);
        // No flush: closing the domain writes what is pending.
    }
    JsonUserDefaults reread(file);
    EXPECT_EQ(reread.keys(), (std::vector<std::string>{"Last", "Unsaved"}));
    EXPECT_EQ(reread.object("Last"), DefaultsValue("changed"));
}

TEST_F(JsonUserDefaultsTest, KilledWhileWritingLeavesTheOldOrTheNewCompleteFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each dying process is this test program started again, running this test
    // up to its statement: everything here works on the file it inherits
    // through the environment, which is ours.
    ::setenv("KORVID_TEST_DEFAULTS_FILE", file.c_str(), /*overwrite=*/0);
    const fs::path target = std::getenv("KORVID_TEST_DEFAULTS_FILE");
    const std::string big(64 * 1024, 'x');  // a write takes a while, so kills land inside one too
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EXIT(
            {
                JsonUserDefaults defaults(target);
                // Ends the process with SIGKILL at a moment that differs from
                // round to round, once the file has been replaced once or twice.
                std::thread([&target, round] {
                    struct stat st {};
                    std::pair<ino_t, long> seen{0, 0};  // a new file, or the same one written again
                    for (int replaced = 0; replaced < 1 + round % 2;) {
                        if (::stat(target.c_str(), &st) == 0 && std::pair(st.st_ino, st.st_mtim.tv_nsec) != seen) {
                            seen = {st.st_ino, st.st_mtim.tv_nsec};
                            ++replaced;
                        }
                        std::this_thread::yield();
                    }
                    for (int spin = 0; spin < round * 1000; ++spin) std::this_thread::yield();
                    ::kill(::getpid(), SIGKILL);
                }).detach();
                for (std::int64_t i = 0;; ++i) {
                    defaults.set("Counter", i);
                    defaults.set("Blob", big + std::to_string(i));
                }
            },
            ::testing::KilledBySignal(SIGKILL), "");
        const auto root = nlohmann::json::parse(readFile(target), nullptr, /*allow_exceptions=*/false);
        ASSERT_TRUE(root.is_object()) << "a torn file of " << readFile(target).size() << " bytes";
        EXPECT_EQ(root.value("format", 0), 1);
        EXPECT_TRUE(root["values"]["Counter"].is_number_integer());
        EXPECT_TRUE(JsonUserDefaults(target).contains("Counter")) << "read back as a good file";
    }
    ::unsetenv("KORVID_TEST_DEFAULTS_FILE");
}

TEST_F(JsonUserDefaultsTest, DefaultPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(JsonUserDefaults::defaultPath(), fs::path("/tmp/xdg-test/Korvid/defaults.json"));
    ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(JsonUserDefaults::defaultPath(), fs::path(home) / ".config/Korvid/defaults.json");
    }
    if (saved)
        ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
