#pragma once

// What the Codex rollout reader remembers between two calls on one file,
// kept as JSON in the file's checkpoint, and the pure operations that turn
// its registry of threads into the thread ids, session id, project, branch
// and account hint every row of the file carries.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallyloom::codex_rollout {

// A thread introduced by a session_meta record of the file.
struct Thread {
    std::optional<std::string> cwd;  // a later turn_context cwd replaces it
    std::optional<std::string> originator;
    std::optional<std::string> branch;  // trimmed
    std::optional<std::string> agent;  // sub-agent name
    std::optional<std::string> parent;  // parent_thread_id
    std::optional<std::string> root;  // session_id
    std::optional<std::string> forked_from;  // forked_from_id, or set by the unsourced rule

    bool operator==(const Thread&) const = default;
};

// The thread-derived values of one line; computed, never stored.
struct ThreadContext {
    std::string key_id;  // the current thread id
    std::string session_id;
    std::optional<std::string> agent;
    std::optional<std::string> cwd;
    std::optional<std::string> branch;
    std::optional<std::string> originator;
};

struct State {
    // Reset times of one account's windows may move this far (seconds) while the vouch holds.
    static constexpr int64_t kVouchResetDrift = 120;
    // The own session's account hint is trusted this long after its start (ms).
    static constexpr int64_t kVouchWindowMs = 900000;
    // Bound of the fork-chain walk.
    static constexpr int kForkChainSteps = 64;

    std::optional<std::string> own;  // id of the file's first session_meta
    std::optional<std::string> owner;  // thread the current lines belong to
    std::map<std::string, Thread> threads;  // bytewise key order
    std::optional<std::string> model;
    std::optional<std::string> last_total;  // running total of the last token_count with a last usage
    std::optional<int64_t> last_line_ms;
    std::optional<std::string> legacy;  // id the older key forms used
    bool marked = false;  // owner came from an explicit thread id
    std::optional<std::string> unsourced;
    bool replaying = false;  // a replay batch stopped on the batch limit
    std::optional<std::string> vouch;  // short hash of the own session's creator account id
    std::optional<int64_t> started_ms;
    std::optional<int64_t> vouch_reset;  // reset (Unix seconds) of the first usable window while vouching
    bool asked = false;

    bool operator==(const State&) const = default;

    // Reads a stored state; null, or anything that does not read as a state
    // (wrong member kinds, too many array values, not an object or array),
    // gives the default state.
    static State from_json(const nlohmann::json& value);
    // An object with every member always present, in declaration order.
    nlohmann::ordered_json to_json() const;

    // `own`, else the session id in the file name, else the empty text.
    std::string own_id(const std::filesystem::path& path) const;
    // `owner`, else own_id.
    std::string current_id(const std::filesystem::path& path) const;
    // True while the lines belong to a thread other than the file's own.
    bool thread_differs(const std::filesystem::path& path) const;
    // Switches the owner to `id` (marked) when it is the own thread or a known one.
    void adopt_thread(std::string_view id, const std::filesystem::path& path);
    // The thread whose id keys the events of `id`: `id` itself while marked,
    // else the origin of its fork chain (at most 64 steps).
    std::string key_thread(std::string_view id) const;
    // The vouched account hint for an event at `ts`, or none.
    std::optional<std::string> creator_for(int64_t ts, bool windowFound) const;
    ThreadContext context(const std::filesystem::path& path) const;
};

// The file name when it is valid UTF-8, without a trailing ".zst" and then
// without a trailing ".jsonl".
std::optional<std::string> file_label(const std::filesystem::path& path);

// The thread id in a rollout file name: the label's text from its 29th byte
// on, when the label starts with "rollout-" and that text has 32 bytes or more.
std::optional<std::string> name_session_id(const std::filesystem::path& path);

}  // namespace tallyloom::codex_rollout
