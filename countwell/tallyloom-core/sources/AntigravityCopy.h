#pragma once

// Antigravity's databases are never opened in place: each is copied with its
// write-ahead log into a private temporary folder and the copy is opened.
// Temporary folders live under a per-user base, so clean-up of folders left
// by an interrupted run can never touch another user's files.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/sources/ToolDatabase.h"

namespace tallyloom::antigravity {

// An open copy: dropping it closes the connection, then deletes the folder.
class OpenCopy {
public:
    OpenCopy(ToolDatabase db, std::filesystem::path folder) : m_db(std::move(db)), m_folder(std::move(folder)) {}
    OpenCopy(OpenCopy&& other) noexcept;
    OpenCopy& operator=(OpenCopy&&) = delete;
    OpenCopy(const OpenCopy&) = delete;
    ~OpenCopy();

    ToolDatabase& db() { return *m_db; }
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::optional<ToolDatabase> m_db;
    std::filesystem::path m_folder;
};

// The per-user base for temporary folders: `tmpdirVariable` (the value of
// TMPDIR) when set and not empty; otherwise the folder "tallyloom-<uid>" in
// `sharedTemp`, created with mode 0700 and refused when it is a link or
// belongs to another user.
Result<std::filesystem::path> temp_base(const char* tmpdirVariable, const std::filesystem::path& sharedTemp);
// temp_base of this process's environment, with /tmp as the shared folder.
Result<std::filesystem::path> process_temp_base();

// Copies `path` (and "<path>-wal") into a new private folder under `base`
// and opens the copy.
Result<OpenCopy> open_copy_in(const std::filesystem::path& path, const std::filesystem::path& base);
// open_copy_in under process_temp_base(); clears stale copies once per process first.
Result<OpenCopy> open_copy(const std::filesystem::path& path);

// Deletes the "tallyloom-ag-" folders in `base` (not links) last modified
// more than 600 seconds before `nowSeconds`. Errors are ignored.
void remove_stale_copies(const std::filesystem::path& base, int64_t nowSeconds);

}  // namespace tallyloom::antigravity
