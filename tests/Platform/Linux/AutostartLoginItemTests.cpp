#include "Platform/Linux/AutostartLoginItem.h"

#include "tests/TestComponents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class AutostartLoginItemTests : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvid-autostart-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root_ / "config" / "autostart", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path root_;
};

int run(const std::vector<std::string>& argv) {
    std::string command;
    for (const auto& a : argv) command += "'" + a + "' ";
    const int status = std::system((command + ">/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(AutostartLoginItemTests, FolderFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    EXPECT_EQ(AutostartLoginItem::defaultFolder(), root_ / "config" / "autostart");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
    EXPECT_EQ(AutostartLoginItem::defaultFolder().filename(), "autostart");
    EXPECT_NE(AutostartLoginItem::defaultFolder(), fs::path("relative/config/autostart"));
    if (saved)
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(fs::path(AutostartLoginItem::currentProgram()).is_absolute());
}

TEST_F(AutostartLoginItemTests, OnWritesAValidEntryOffRemovesIt) {
    const fs::path folder = root_ / "config" / "autostart";
    const std::string program = (root_ / "My Programs" / "Korvid").string();
    AutostartLoginItem item(folder, program);
    EXPECT_FALSE(item.isEnabled());

    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    const std::string text = read(folder / "korvid.desktop");
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Name=Korvid\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"" + program + "\"\n"), std::string::npos);
    if (auto validator = TestComponents::findProgram("desktop-file-validate"))
        EXPECT_EQ(run({validator->string(), (folder / "korvid.desktop").string()}), 0) << text;
    else if (TestComponents::inCI())
        ADD_FAILURE() << "desktop-file-validate is missing (desktop-file-utils)";

    // An entry the user hid stays off.
    std::ofstream(folder / "korvid.desktop") << text << "Hidden=true\n";
    EXPECT_FALSE(item.isEnabled());

    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "korvid.desktop"));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.setEnabled(false), std::nullopt);  // already off
}

TEST_F(AutostartLoginItemTests, AFolderThatCannotBeWrittenAnswersTheSystemsReason) {
    // A file where the folder should be fails for every user, root included.
    fs::create_directories(root_ / "config");
    std::ofstream(root_ / "config" / "autostart") << "not a folder";
    AutostartLoginItem blocked(root_ / "config" / "autostart", "/usr/bin/Korvid");
    const auto failure = blocked.setEnabled(true);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->empty());
    EXPECT_FALSE(blocked.isEnabled());

    if (::geteuid() == 0) return;  // root writes read-only folders
    fs::remove(root_ / "config" / "autostart");
    fs::create_directories(root_ / "config" / "autostart");
    fs::permissions(root_ / "config" / "autostart", fs::perms::owner_read | fs::perms::owner_exec);
    AutostartLoginItem readOnly(root_ / "config" / "autostart", "/usr/bin/Korvid");
    const auto denied = readOnly.setEnabled(true);
    ASSERT_TRUE(denied);
    EXPECT_NE(denied->find("ermission"), std::string::npos) << *denied;
    EXPECT_FALSE(readOnly.isEnabled());
}

}  // namespace
