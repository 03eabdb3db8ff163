#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "countwell/tallyloom-core/capture/CliFinder.h"
#include "tests/countwell/LiveTestSupport.h"

namespace tallyloom {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;
using testing::writeScript;

ToolEnv envWithHome(const fs::path& home) {
    ToolEnv env;
    env.set_home(home);
    return env;
}

// A fake program whose "--version" prints `output`.
fs::path versionScript(const fs::path& path, std::string_view output) {
    return writeScript(path, "printf '%s\\n' '" + std::string(output) + "'\n");
}

std::vector<std::string> strings(const CliFinder::PathList& paths) {
    std::vector<std::string> out;
    for (const auto& path : paths) out.push_back(path.string());
    return out;
}

TEST(DetectCliTests, SearchFoldersFollowPathThenFixedFoldersThenNodeManagersNewestFirst) {
    TempDir dir;
    const fs::path home = dir / "home";
    for (const char* version : {"v18.2.0", "v20.11.0", "system", "v9.0.0"})
        fs::create_directories(home / ".nvm/versions/node" / version);
    fs::create_directories(home / ".local/share/fnm/node-versions/v22.1.0");
    fs::create_directories(home / "Library/Application Support/fnm/node-versions/v21.0.0");

    const std::string h = home.string();
    const std::vector<std::string> expected{
        h + "/.local/bin",
        "/usr/bin",
        "/opt/homebrew/bin",
        "/usr/local/bin",
        h + "/.volta/bin",
        h + "/.bun/bin",
        h + "/.nvm/versions/node/v20.11.0/bin",
        h + "/.nvm/versions/node/v18.2.0/bin",
        h + "/.nvm/versions/node/v9.0.0/bin",
        h + "/.nvm/versions/node/system/bin",
        h + "/.local/share/fnm/node-versions/v22.1.0/installation/bin",
        h + "/Library/Application Support/fnm/node-versions/v21.0.0/installation/bin",
    };
    EXPECT_EQ(strings(CliFinder::cli_search_dirs(envWithHome(home), std::string("relative/bin::/usr/bin"))), expected);

    // Without a home folder only PATH and the fixed folders remain.
    EXPECT_EQ(strings(CliFinder::cli_search_dirs(ToolEnv{}, std::nullopt)),
              (std::vector<std::string>{"/opt/homebrew/bin", "/usr/local/bin"}));
}

TEST(DetectCliTests, OnlyNeighbouringEqualSearchFoldersCollapse) {
    // Last PATH entry equal to the fixed folder after it: one remains.
    auto adjacent = CliFinder::cli_search_dirs(ToolEnv{}, std::string("/usr/bin:/opt/homebrew//bin/"));
    EXPECT_EQ(strings(adjacent), (std::vector<std::string>{"/usr/bin", "/opt/homebrew//bin/", "/usr/local/bin"}));
    // Listed earlier, both stay.
    auto apart = CliFinder::cli_search_dirs(ToolEnv{}, std::string("/opt/homebrew/bin:/usr/bin"));
    EXPECT_EQ(strings(apart),
              (std::vector<std::string>{"/opt/homebrew/bin", "/usr/bin", "/opt/homebrew/bin", "/usr/local/bin"}));
}

TEST(DetectCliTests, VersionKeysAndVersionOutput) {
    struct KeyCase {
        std::string_view name;
        bool stripV;
        std::vector<uint64_t> key;
    };
    const KeyCase keys[] = {
        {"v20.11.0", true, {20, 11, 0}},
        {"20.x", true, {20}},
        {"vv1.+2", true, {1, 2}},
        {"system", true, {}},
        {"v2.0", false, {}},
        {"2.0.1", false, {2, 0, 1}},
        {"1.99999999999999999999", true, {1}},
        {"\xff"
         "1.0",
         true,
         {}},
    };
    for (const auto& c : keys) EXPECT_EQ(CliFinder::version_key(c.name, c.stripV), c.key) << c.name;

    struct OutputCase {
        std::string_view output;
        std::optional<CliVersion> version;
    };
    const OutputCase outputs[] = {
        {"codex-cli 0.46.0\n", CliVersion{0, 46, 0}},
        {"0.46", CliVersion{0, 46, 0}},
        {"tool 2.1.3-beta (build 7)", CliVersion{2, 1, 3}},
        {"1", std::nullopt},
        {"v0.46.0", std::nullopt},
        {"version\t\u00a03.4.5", CliVersion{3, 4, 5}},  // a no-break space separates too
        {"build 7. 1.2.3", std::nullopt},  // only the first numeric piece counts
        {"1.2.x", CliVersion{1, 2, 0}},
        {"99999999999999999999.1", std::nullopt},
        {"2.1.3 \xff", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : outputs) EXPECT_EQ(CliFinder::parse_version_output(c.output), c.version) << c.output;
}

TEST(DetectCliTests, NewestCodexWinsWhereverItStandsAndTiesGoToTheEarlier) {
    TempDir dir;
    const fs::path first = dir / "first", second = dir / "second", third = dir / "third";
    versionScript(first / "codex", "codex-cli 0.40.0");
    versionScript(second / "codex", "codex-cli 0.46.0");
    versionScript(third / "codex", "codex-cli 0.46.0");
    const std::string path = first.string() + ":" + second.string() + ":" + third.string();
    EXPECT_EQ(CliFinder::find_tool_cli("codex", envWithHome(dir / "home"), path), second / "codex");

    // No candidate with a version: the first one found.
    TempDir other;
    versionScript(other / "a/codex", "no version here");
    versionScript(other / "b/codex", "unknown");
    EXPECT_EQ(CliFinder::find_tool_cli("codex", envWithHome(other / "home"),
                                       (other / "a").string() + ":" + (other / "b").string()),
              other / "a/codex");
}

TEST(DetectCliTests, FirstRegularFileWinsForClaudeAndAgyAndMissingToolsAreNone) {
    TempDir dir;
    const fs::path home = dir / "home";
    const fs::path npmCopy = home / ".npm-global/lib/node_modules/@anthropic-ai/claude-code/bin/claude";
    writeScript(npmCopy, "exit 0\n");
    fs::create_directories(dir / "a/claude");  // a directory is passed over
    fs::create_directories(dir / "b");
    fs::create_symlink(dir / "nowhere", dir / "b/agy");  // dangling
    writeScript(dir / "c/claude", "exit 0\n");
    writeFile(dir / "c/agy", "not executable");  // chosen all the same
    const std::string path = (dir / "a").string() + ":" + (dir / "b").string() + ":" + (dir / "c").string();
    const ToolEnv env = envWithHome(home);

    EXPECT_EQ(CliFinder::find_tool_cli("claude", env, path), dir / "c/claude");
    EXPECT_EQ(CliFinder::find_tool_cli("antigravity", env, path), dir / "c/agy");
    EXPECT_EQ(CliFinder::find_tool_cli("codex", env, path), std::nullopt);
    EXPECT_EQ(CliFinder::find_tool_cli("claude", env, std::string()), npmCopy);
}

TEST(DetectCliTests, ProbeIsCachedUntilTheProgramChanges) {
    TempDir dir;
    const fs::path program = versionScript(dir / "codex", "0.1.0");
    const uint64_t before = CliFinder::probe_runs_for_testing();
    EXPECT_EQ(CliFinder::probe_cli_version(program), (CliVersion{0, 1, 0}));
    EXPECT_EQ(CliFinder::probe_cli_version(program), (CliVersion{0, 1, 0}));
    EXPECT_EQ(CliFinder::probe_runs_for_testing(), before + 1);

    versionScript(program, "0.2.10");  // a new size
    EXPECT_EQ(CliFinder::probe_cli_version(program), (CliVersion{0, 2, 10}));
    EXPECT_EQ(CliFinder::probe_runs_for_testing(), before + 2);

    EXPECT_EQ(CliFinder::probe_cli_version(dir / "missing"), std::nullopt);
}

TEST(DetectCliTests, HangingProbeIsKilledWithItsWholeGroup) {
    testing::becomeSubreaper();
    TempDir dir;
    // Prints a version at once but never ends; a helper keeps the group busy.
    const fs::path program = writeScript(dir / "codex",
                                         "echo $$ > \"$(dirname \"$0\")/pid\"\n"
                                         "echo 9.9.9\n"
                                         "sleep 600 &\n"
                                         "sleep 600\n");
    // A probe that waited for the end would hang the test; the script or
    // its helper left running would stay a child of this subreaper.
    EXPECT_EQ(CliFinder::probe_cli_version(program, std::chrono::seconds(2)), std::nullopt);
    EXPECT_TRUE(testing::noChildLeft());

    // A timed-out probe is not remembered: a fixed program is probed again.
    versionScript(program, "1.0.0");
    EXPECT_EQ(CliFinder::probe_cli_version(program), (CliVersion{1, 0, 0}));
}

TEST(DetectCliTests, DetectedProgramsComeFromTheProcessEnvironment) {
    TempDir dir;
    versionScript(dir / "old/codex", "codex-cli 0.40.0");
    versionScript(dir / "new/codex", "codex-cli 0.46.0");
    writeScript(dir / "new/agy", "exit 0\n");
    testing::ScopedEnv path("PATH", (dir / "old").string() + ":" + (dir / "new").string());
    testing::ScopedEnv home("HOME", (dir / "home").string());
    testing::ScopedEnv codexHome("CODEX_HOME", std::nullopt);
    const auto found = CliFinder::detected_programs();
    EXPECT_EQ(found[0], std::nullopt);
    EXPECT_EQ(found[1], (dir / "new/codex").string());
    EXPECT_EQ(found[2], (dir / "new/agy").string());
}

TEST(DetectCliTests, ChildPathStartsWithTheProgramsFolder) {
    TempDir dir;
    testing::ScopedEnv path("PATH", std::string("/usr/bin:relative"));
    testing::ScopedEnv home("HOME", (dir / "home").string());
    EXPECT_EQ(CliFinder::child_path_env(dir / "bin/claude"),
              (dir / "bin").string() + ":" + (dir / "home/.local/bin").string() +
                  ":/usr/bin:/opt/homebrew/bin:/usr/local/bin:" + (dir / "home/.volta/bin").string() + ":" +
                  (dir / "home/.bun/bin").string());
    // A folder holding ":" cannot be joined: the child keeps our PATH.
    EXPECT_EQ(CliFinder::child_path_env(dir / "a:b/claude"), std::nullopt);
}

}  // namespace
}  // namespace tallyloom
