#include "countwell/tallyloom-core/sources/ToolEnv.h"
#include "countwell/tallyloom-core/sources/ToolRoots.h"

#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;
using namespace tallyloom;
using ToolRoots::PathList;

namespace {

ToolEnv env_with_home(const std::optional<fs::path>& home) {
    ToolEnv env;
    env.set_home(home);
    return env;
}

std::vector<std::string> texts(const PathList& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.string());
    return out;
}

ToolEnv read_env(const std::map<std::string, std::string>& vars, std::optional<std::string> userHome = "/home/db") {
    return ToolEnv::from_lookup(
        [&](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        },
        userHome);
}

}  // namespace

TEST(RootsEnvironment, HomeAndToolVariablesFollowThePresenceRules) {
    const ToolEnv emptyHome = read_env({{"HOME", ""}});
    EXPECT_EQ(emptyHome.home, fs::path("/home/db"));
    EXPECT_EQ(emptyHome.config_dir, fs::path("/home/db/Library/Application Support"));
    EXPECT_EQ(emptyHome.local_data_dir, emptyHome.config_dir);

    EXPECT_EQ(read_env({{"HOME", "/h"}}).home, fs::path("/h"));
    EXPECT_FALSE(read_env({}, std::nullopt).home);
    EXPECT_FALSE(read_env({}, std::nullopt).config_dir);

    const ToolEnv env = read_env({{"HOME", "/h"},
                                  {"CLAUDE_CONFIG_DIR", "  "},
                                  {"CODEX_HOME", "/codex "},
                                  {"ANTIGRAVITY_APP_DATA_DIR", "\xe2\x80\x83\t"},  // em space and tab only
                                  {"XDG_DATA_HOME", "/data\xff"},
                                  {"OPENCODE_DB", ""}});
    EXPECT_FALSE(env.claude_config_dir);
    EXPECT_EQ(env.codex_home, "/codex ");  // kept exactly, trailing blank included
    EXPECT_FALSE(env.antigravity_app_data_dir);
    EXPECT_FALSE(env.xdg_data_home);  // not UTF-8
    EXPECT_FALSE(env.opencode_db_path);
}

TEST(RootsClaude, ConfigDirVariableSplitsUnlessItNamesAFolder) {
    cwtest::TempDir tmp;
    const fs::path withComma = tmp / "a,b";
    fs::create_directories(withComma);

    struct Case {
        std::optional<std::string> variable;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, {"/h/.claude", "/h/.config/claude"}},
        {"a,b;c", {"a", "b", "c"}},
        {"a,,a", {"a"}},
        {" x ; y/ , y ", {"x", "y/"}},  // pieces trimmed; y/ and y are the same path
        {withComma.string(), {withComma.string()}},
        {"  " + withComma.string() + " ", {withComma.string()}},
    };
    for (const auto& c : cases) {
        ToolEnv env = env_with_home(fs::path("/h"));
        env.claude_config_dir = c.variable;
        EXPECT_EQ(texts(ToolRoots::claude_config_dirs(env)), c.expected) << c.variable.value_or("(unset)");
    }
}

TEST(RootsTools, DefaultsAndVariablesOfEachTool) {
    ToolEnv env = env_with_home(fs::path("/h"));
    EXPECT_EQ(texts(ToolRoots::codex_homes(env)), std::vector<std::string>{"/h/.codex"});
    EXPECT_EQ(texts(ToolRoots::antigravity_roots(env)),
              (std::vector<std::string>{"/h/.gemini/antigravity", "/h/.gemini/antigravity-ide",
                                        "/h/.gemini/antigravity-cli"}));
    EXPECT_EQ(texts(ToolRoots::opencode_data_dirs(env)), std::vector<std::string>{"/h/.local/share/opencode"});

    env.codex_home = "rel/codex ";
    EXPECT_EQ(texts(ToolRoots::codex_homes(env)), std::vector<std::string>{"rel/codex "});

    env.antigravity_app_data_dir = "antigravity-ide";  // relative: resolves to the second default
    EXPECT_EQ(ToolRoots::antigravity_roots(env).size(), 3u);
    env.antigravity_app_data_dir = "custom";
    EXPECT_EQ(ToolRoots::antigravity_roots(env).back(), fs::path("/h/.gemini/custom"));
    env.antigravity_app_data_dir = "/elsewhere/ag";
    EXPECT_EQ(ToolRoots::antigravity_roots(env).back(), fs::path("/elsewhere/ag"));

    env.xdg_data_home = "relative/data";
    EXPECT_EQ(texts(ToolRoots::opencode_data_dirs(env)), std::vector<std::string>{"/h/.local/share/opencode"});
    env.xdg_data_home = "/xdg";
    EXPECT_EQ(texts(ToolRoots::opencode_data_dirs(env)),
              (std::vector<std::string>{"/xdg/opencode", "/h/.local/share/opencode"}));
    env.xdg_data_home = "/h/.local//share/";
    EXPECT_EQ(texts(ToolRoots::opencode_data_dirs(env)), std::vector<std::string>{"/h/.local//share/opencode"});
}

TEST(RootsTools, WithoutAHomeOnlyTheVariablesGiveRoots) {
    ToolEnv env = env_with_home(std::nullopt);
    EXPECT_TRUE(ToolRoots::claude_config_dirs(env).empty());
    EXPECT_TRUE(ToolRoots::claude_desktop_dirs(env).empty());
    EXPECT_TRUE(ToolRoots::codex_homes(env).empty());
    EXPECT_TRUE(ToolRoots::antigravity_roots(env).empty());
    EXPECT_TRUE(ToolRoots::opencode_data_dirs(env).empty());

    env.claude_config_dir = "/c";
    env.codex_home = "/x";
    env.xdg_data_home = "/d";
    env.antigravity_app_data_dir = "/ag";  // ignored without a home
    EXPECT_EQ(texts(ToolRoots::claude_config_dirs(env)), std::vector<std::string>{"/c"});
    EXPECT_EQ(texts(ToolRoots::codex_homes(env)), std::vector<std::string>{"/x"});
    EXPECT_EQ(texts(ToolRoots::opencode_data_dirs(env)), std::vector<std::string>{"/d/opencode"});
    EXPECT_TRUE(ToolRoots::antigravity_roots(env).empty());
}

TEST(RootsDesktop, PackagedFoldersAreFilteredByPrefixAndSorted) {
    cwtest::TempDir tmp;
    const fs::path support = tmp / "Library/Application Support";
    for (const char* name : {"Claude_b", "Claude_a", "Other", "claude_lower"})
        fs::create_directories(support / "Packages" / name);
    cwtest::write_file(support / "Packages" / "Claude_file", "");  // the entry's type is not tested

    EXPECT_EQ(
        texts(ToolRoots::packaged_app_dirs(support, "Claude_")),
        (std::vector<std::string>{(support / "Packages/Claude_a").string(), (support / "Packages/Claude_b").string(),
                                  (support / "Packages/Claude_file").string()}));
    EXPECT_TRUE(ToolRoots::packaged_app_dirs(tmp / "missing", "Claude_").empty());

    const ToolEnv env = env_with_home(tmp.path());
    const PathList desktop = ToolRoots::claude_desktop_dirs(env);
    ASSERT_EQ(desktop.size(), 4u);
    EXPECT_EQ(desktop[0], support / "Claude");
    EXPECT_EQ(desktop[1], support / "Packages/Claude_a/LocalCache/Roaming/Claude");
}

TEST(RootsPaths, ComparisonDedupAndExistence) {
    EXPECT_TRUE(ToolRoots::paths_equal("/a//b/", "/a/b"));
    EXPECT_FALSE(ToolRoots::paths_equal("/a/B", "/a/b"));
    EXPECT_FALSE(ToolRoots::paths_equal("a/b", "/a/b"));
    EXPECT_EQ(texts(ToolRoots::dedup_paths({"/a/b", "/c", "/a//b/", "/c"})), (std::vector<std::string>{"/a/b", "/c"}));

    cwtest::TempDir tmp;
    cwtest::write_file(tmp / "file", "x");
    fs::create_symlink(tmp / "nowhere", tmp / "dangling");
    fs::create_symlink(tmp / "file", tmp / "link");
    EXPECT_EQ(ToolRoots::retain_existing_paths({tmp / "dangling", tmp / "file", tmp / "missing", tmp / "link"}),
              (PathList{tmp / "file", tmp / "link"}));
}
