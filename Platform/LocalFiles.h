#pragma once

// What services need of the local file system beyond std::filesystem: new
// names reserved without a race, folders only our user may touch, whole
// folders copied with their permissions, and whether a program may be run.
// None of these throws.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

namespace LocalFiles {

// Creates `file` as a new empty file with `mode` (less the umask). Anything
// already at that path is an error (std::errc::file_exists), so two callers
// never get the same name.
std::error_code createFile(const std::filesystem::path& file, std::filesystem::perms mode);

// Creates the folder `folder` with `mode` (less the umask); something already
// there is std::errc::file_exists.
std::error_code createFolder(const std::filesystem::path& folder, std::filesystem::perms mode);

// The disk space the regular file `file` takes (its allocated blocks); no
// value for anything else (a link is not followed) or when it cannot be read.
std::optional<std::int64_t> regularFileSpace(const std::filesystem::path& file);

// Whether `file` is a regular file with an execute bit that our user may run.
bool isExecutableFile(const std::filesystem::path& file);

// Whether `folder` is one of ours that nobody else can write to or swap: the
// folder and its parent are real folders (no links), owned by our user,
// without group or other write permission.
bool isPrivateFolder(const std::filesystem::path& folder);

// Makes the folder and its parent, each only for our user, when they are
// missing (and the folders above them as usual); answers isPrivateFolder.
bool makePrivateFolder(const std::filesystem::path& folder);

// Copies the folder `source` to `target`, which must not exist yet: folders
// made anew with their permissions, files with checked writes, symbolic
// links as links; other entries (sockets, devices) are left out. Ends at the
// first failure, or with std::errc::operation_canceled once `stop` says yes;
// either way the partial copy is removed again.
std::error_code copyFolder(const std::filesystem::path& source, const std::filesystem::path& target,
                           const std::function<bool()>& stop);

}  // namespace LocalFiles
