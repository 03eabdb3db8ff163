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

// The file of read(), with the same checks, handed over a piece at a time:
// for files too large to hold whole next to what is made of them.
//
//   OwnedFile::Reader reader(file, 256 << 20);
//   if (reader.outcome() == OwnedFile::Outcome::read)
//       while (std::size_t n = reader.next(buffer, sizeof buffer)) … reader.outcome() unusable: an error …
class Reader {
public:
    Reader(const std::filesystem::path& file, std::size_t limit);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // `missing` or `unusable` (with problem()) when the file cannot be read;
    // `read` while it can. A read error or a file that grows past the limit
    // turns it to `unusable` on the way.
    Outcome outcome() const { return outcome_; }
    const std::string& problem() const { return problem_; }
    // The file's size when it was opened.
    std::size_t size() const { return size_; }
    // Up to `capacity` further bytes into `buffer`: how many, 0 at the end
    // of the file and once the outcome is not `read`.
    std::size_t next(char* buffer, std::size_t capacity);

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::missing;
    std::string problem_;
    std::size_t size_ = 0;
    std::size_t limit_ = 0;
    std::size_t consumed_ = 0;
};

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
