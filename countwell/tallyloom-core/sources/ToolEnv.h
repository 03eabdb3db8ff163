#pragma once

// The part of the process environment that says where the AI tools keep
// their data. Read once per use; every root finder (ToolRoots) works on this
// plain value, so tests build one by hand.

#include <filesystem>
#include <optional>
#include <string>

namespace tallyloom {

struct ToolEnv {
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> config_dir;  // home/"Library/Application Support"
    std::optional<std::filesystem::path> local_data_dir;  // same as config_dir
    std::optional<std::string> claude_config_dir;  // CLAUDE_CONFIG_DIR
    std::optional<std::string> codex_home;  // CODEX_HOME
    std::optional<std::string> antigravity_app_data_dir;  // ANTIGRAVITY_APP_DATA_DIR
    std::optional<std::string> xdg_data_home;  // XDG_DATA_HOME
    std::optional<std::string> opencode_db_path;  // OPENCODE_DB

    // HOME when set and not empty, else the user database's home folder for
    // the real user id; the five tool variables count as absent when unset,
    // not valid UTF-8, or blank, and are kept untrimmed otherwise.
    static ToolEnv from_process();

    // The same rules applied to a given HOME and variable lookup (used by
    // from_process; lets tests avoid touching the process environment).
    template <typename Lookup>
    static ToolEnv from_lookup(Lookup&& getenv_like, const std::optional<std::string>& user_database_home);

    // The derived folders from `home` alone.
    void set_home(std::optional<std::filesystem::path> value);
};

namespace ToolEnvSupport {
// A variable's value as the environment rules read it: none when unset,
// not valid UTF-8, or blank.
std::optional<std::string> tool_variable(const char* raw);
}  // namespace ToolEnvSupport

template <typename Lookup>
ToolEnv ToolEnv::from_lookup(Lookup&& getenv_like, const std::optional<std::string>& user_database_home) {
    ToolEnv env;
    const char* home = getenv_like("HOME");
    if (home != nullptr && *home != '\0')
        env.set_home(std::filesystem::path(home));
    else if (user_database_home && !user_database_home->empty())
        env.set_home(std::filesystem::path(*user_database_home));
    env.claude_config_dir = ToolEnvSupport::tool_variable(getenv_like("CLAUDE_CONFIG_DIR"));
    env.codex_home = ToolEnvSupport::tool_variable(getenv_like("CODEX_HOME"));
    env.antigravity_app_data_dir = ToolEnvSupport::tool_variable(getenv_like("ANTIGRAVITY_APP_DATA_DIR"));
    env.xdg_data_home = ToolEnvSupport::tool_variable(getenv_like("XDG_DATA_HOME"));
    env.opencode_db_path = ToolEnvSupport::tool_variable(getenv_like("OPENCODE_DB"));
    return env;
}

}  // namespace tallyloom
