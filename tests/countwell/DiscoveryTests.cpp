#include "countwell/tallyloom-core/sources/SourceDiscovery.h"

#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace tallyloom;

namespace {

class DiscoveryTest : public ::testing::Test {
protected:
    ToolEnv env() const {
        ToolEnv e;
        e.set_home(home);
        return e;
    }
    void touch(const std::string& rel) { cwtest::write_file(home / rel, "{}\n"); }

    // Discovered paths relative to the fake home, with their kinds.
    std::vector<std::pair<std::string, ParserKind>> discovered(const ToolEnv& e) const {
        std::vector<std::pair<std::string, ParserKind>> out;
        for (const auto& f : SourceDiscovery::discover_sources(e))
            out.emplace_back(f.path.lexically_relative(home).string(), f.kind);
        return out;
    }
    std::vector<std::string> discovered_paths(const ToolEnv& e) const {
        std::vector<std::string> out;
        for (const auto& [path, kind] : discovered(e)) out.push_back(path);
        return out;
    }

    cwtest::TempDir tmp;
    fs::path home = tmp / "home";
};

TEST_F(DiscoveryTest, ClaudeProjectsListOnlyPlainLogsAndSkipLinks) {
    touch(".claude/projects/p/a.jsonl");
    touch(".claude/projects/p/b.jsonl.zst");
    touch(".claude/projects/p/notes.txt");
    // Extensions as file names carry them: a leading dot alone makes none,
    // letter case counts, a folder is no log.
    touch(".claude/projects/p/.jsonl");
    touch(".claude/projects/p/e.JSONL");
    touch(".claude/projects/p/f.jsonl.bak");
    fs::create_directories(home / ".claude/projects/p/g.jsonl");
    touch("elsewhere/real.jsonl");
    touch("elsewhere/sub/inner.jsonl");
    fs::create_symlink(home / "elsewhere/real.jsonl", home / ".claude/projects/p/c.jsonl");
    fs::create_symlink(home / "elsewhere/sub", home / ".claude/projects/linked");  // a linked folder is not entered
    touch(".config/claude/projects/q/d.jsonl");

    const auto found = discovered(env());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], std::make_pair(std::string(".claude/projects/p/a.jsonl"), ParserKind::claude_code_jsonl));
    EXPECT_EQ(found[1].first, ".config/claude/projects/q/d.jsonl");
}

TEST_F(DiscoveryTest, TheSameFileReachedTwiceIsListedOnceUnderTheFirstRoot) {
    touch("cfg/projects/p/a.jsonl");
    fs::create_symlink(home / "cfg", home / "alias");
    ToolEnv e = env();
    e.claude_config_dir = (home / "cfg").string() + "," + (home / "cfg/").string() + ";" + (home / "alias").string();
    EXPECT_EQ(discovered_paths(e), std::vector<std::string>{"cfg/projects/p/a.jsonl"});

    e.claude_config_dir = (home / "alias").string() + ";" + (home / "cfg").string();
    EXPECT_EQ(discovered_paths(e), std::vector<std::string>{"alias/projects/p/a.jsonl"});
}

TEST_F(DiscoveryTest, CodexPrefersThePlainCopyWithinOneWalk) {
    touch(".codex/sessions/2026/x.jsonl");
    touch(".codex/sessions/2026/x.jsonl.zst");
    touch(".codex/sessions/2026/y.jsonl.zst");
    touch(".codex/sessions/2026/z.zst");
    touch(".codex/sessions/2026/.jsonl.zst");
    touch(".codex/archived_sessions/x.jsonl.zst");
    touch(".codex/archived_sessions/w.jsonl");

    auto paths = discovered_paths(env());
    // Walk order within a folder is the file system's: compare as sets per subfolder.
    ASSERT_EQ(paths.size(), 4u);
    std::sort(paths.begin(), paths.begin() + 2);
    std::sort(paths.begin() + 2, paths.end());
    EXPECT_EQ(paths,
              (std::vector<std::string>{".codex/sessions/2026/x.jsonl", ".codex/sessions/2026/y.jsonl.zst",
                                        ".codex/archived_sessions/w.jsonl", ".codex/archived_sessions/x.jsonl.zst"}));
    for (const auto& [path, kind] : discovered(env())) EXPECT_EQ(kind, ParserKind::codex_rollout);
}

TEST_F(DiscoveryTest, CoworkWalksFourLevelsAndItsClaudeProjectsWithoutLimit) {
    const std::string base = "Library/Application Support/Claude/local-agent-mode-sessions/";
    touch(base + "s1/s2/s3/audit.jsonl");  // depth 4
    touch(base + "s1/s2/s3/s4/audit.jsonl");  // depth 5: too deep
    touch(base + "s1/.claude/projects/p/deep/log.jsonl");
    touch(base + "s1/.claude/projects/p/other.json");
    touch("Library/Application Support/Claude/plan-usage-history.json");

    const auto found = discovered(env());
    std::vector<std::pair<std::string, ParserKind>> expected{
        {base + "s1/s2/s3/audit.jsonl", ParserKind::cowork_audit},
        {base + "s1/.claude/projects/p/deep/log.jsonl", ParserKind::cowork_jsonl},
        {"Library/Application Support/Claude/plan-usage-history.json", ParserKind::claude_plan_history},
    };
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE(std::is_permutation(found.begin(), found.begin() + 2, expected.begin()));
    EXPECT_EQ(found[2], expected[2]);
}

TEST_F(DiscoveryTest, AntigravityListsEachConversationNameOnce) {
    touch(".gemini/antigravity/conversations/ABC.db");
    touch(".gemini/antigravity-ide/conversations/abc.db");
    touch(".gemini/antigravity-ide/conversations/def.db");
    touch(".gemini/antigravity-ide/conversations/deeper/ghi.db");  // not recursive
    EXPECT_EQ(discovered_paths(env()), (std::vector<std::string>{".gemini/antigravity/conversations/ABC.db",
                                                                 ".gemini/antigravity-ide/conversations/def.db"}));
}

TEST_F(DiscoveryTest, OpenCodeNamesAndTheDatabaseVariable) {
    touch(".local/share/opencode/opencode.db");
    touch(".local/share/opencode/opencode-beta.db");
    touch(".local/share/opencode/other.db");
    touch("xdg/opencode/custom.db");
    ToolEnv e = env();
    e.xdg_data_home = (home / "xdg").string();

    e.opencode_db_path = "custom.db";  // relative: tried in each data folder
    EXPECT_EQ(discovered_paths(e),
              (std::vector<std::string>{".local/share/opencode/opencode-beta.db", ".local/share/opencode/opencode.db",
                                        "xdg/opencode/custom.db"}));
    e.opencode_db_path = "opencode.db";  // already found by its name: once
    EXPECT_EQ(discovered_paths(e).size(), 2u);
    e.opencode_db_path = ":memory:";
    EXPECT_EQ(discovered_paths(e).size(), 2u);
    e.opencode_db_path = (home / "xdg/opencode/custom.db").string();
    EXPECT_EQ(discovered_paths(e).size(), 3u);
}

TEST_F(DiscoveryTest, SourceRowsReportFoundFoldersAndFileCounts) {
    ToolEnv e = env();
    auto rows = SourceDiscovery::source_rows(e, SourceDiscovery::discover_sources(e));
    const std::vector<SourceId> order{SourceId::claude_code,    SourceId::cowork,      SourceId::claude_desktop,
                                      SourceId::codex,          SourceId::antigravity, SourceId::opencode,
                                      SourceId::chatgpt_desktop};
    ASSERT_EQ(rows.size(), order.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, order[i]);
        EXPECT_FALSE(rows[i].found);
        EXPECT_EQ(rows[i].files, 0u);
    }

    touch(".claude/projects/p/a.jsonl");
    touch(".claude/projects/p/b.jsonl");
    fs::create_directories(home / ".codex");  // found with no files
    fs::create_directories(home / "Library/Application Support/Claude/local-agent-mode-sessions");
    fs::create_directories(home / "Library/Application Support/Packages/OpenAI.ChatGPT_x");
    rows = SourceDiscovery::source_rows(e, SourceDiscovery::discover_sources(e));
    EXPECT_TRUE(rows[0].found);
    EXPECT_EQ(rows[0].files, 2u);
    EXPECT_EQ(rows[0].roots, std::vector<fs::path>{home / ".claude"});
    EXPECT_TRUE(rows[1].found);  // cowork
    EXPECT_TRUE(rows[2].found);  // claude_desktop
    EXPECT_TRUE(rows[3].found);
    EXPECT_EQ(rows[3].files, 0u);
    EXPECT_FALSE(rows[4].found);
    EXPECT_TRUE(rows[6].found);  // chatgpt_desktop: folders only
    EXPECT_EQ(rows[6].files, 0u);
}

TEST_F(DiscoveryTest, FileIdentityUsesDeviceAndInodeOrTheLowerCasedPath) {
    touch("A.jsonl");
    struct stat st {};
    ASSERT_EQ(::stat((home / "A.jsonl").c_str(), &st), 0);
    EXPECT_EQ(SourceDiscovery::file_identity(home / "A.jsonl"),
              "Inode { device_id: " + std::to_string(static_cast<uint64_t>(st.st_dev)) +
                  ", inode_number: " + std::to_string(static_cast<uint64_t>(st.st_ino)) + " }");
    EXPECT_EQ(SourceDiscovery::file_identity("/Missing/\xc3\x84rger/B.JSONL"), "path:/missing/\xc3\xa4rger/b.jsonl");
}

}  // namespace
