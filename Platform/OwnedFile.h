#pragma once

// Reading a file Korvid owns, and keeping one it cannot use. Stores read
// their file whole once; AtomicFile replaces it.
//
//   auto contents = OwnedFile::read(file, 4 << 20);
//   if (contents.outcome == OwnedFile::Outcome::unusable) … contents.problem …
//   auto kept = OwnedFile::moveAside(file, "unreadable", seconds);   // "notes.json.unreadable-1767225600"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace OwnedFile {

enum class Outcome { missing, read, unusable };

struct Contents {
    Outcome outcome = Outcome::missing;
    std::string bytes;  // what was read
    std::string problem;  // unusable: why, for a log line ("Is a directory", "Permission denied", …)
};

// The whole of `file`, if it is a regular file of at most `limit` bytes.
// Never throws, and never waits on a pipe or device put in its place. A
// missing file (or folder) is `missing`; a folder or anything else that is
// not a regular file, a file that cannot be opened or read, and one larger
// than `limit` are `unusable`, with the reason.
Contents read(const std::filesystem::path& file, std::size_t limit);

// Why `size` bytes are refused under `limit`, for a log line: "<size> bytes,
// more than its limit of 4 MB".
std::string tooLarge(std::size_t size, std::size_t limit);

// Renames `file` (a file, a folder, whatever is there) to
// "<name>.<reason>-<seconds>", or "<name>.<reason>-<seconds>-2", "-3", …
// when that name is taken: nothing is ever renamed over. Answers the new
// path, or the failure in `error` (and an empty path).
std::filesystem::path moveAside(const std::filesystem::path& file, std::string_view reason, std::int64_t seconds,
                                std::error_code& error);

}  // namespace OwnedFile
