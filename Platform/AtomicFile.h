#pragma once

// The one way Korvid replaces a file it owns: readers, and a crash or kill at
// any moment, see either the previous complete file or the new complete one,
// never a mix.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

namespace AtomicFile {

// Replaces `destination` with `data`: creates missing parent folders, writes a
// temporary file in the same folder, flushes it to disk, renames it over the
// destination and flushes the folder. The new file gets exactly `mode` when
// given (0600 for files only the user may read), else 0666 less the umask.
// Answers the failure (and leaves any previous file as it was), or no error.
std::error_code write(const std::filesystem::path& destination, std::string_view data,
                      std::optional<mode_t> mode = std::nullopt);

// Where writeStream's producer puts the new file's bytes, in order. Small
// pieces are gathered in a buffer of kBufferBytes; larger ones go to the
// file as they are. After the first failure nothing more is written.
class Output {
public:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(std::string_view bytes);
    // The first failure of a write; none while every byte went out.
    std::error_code failure() const { return failure_; }

private:
    friend std::error_code writeStream(const std::filesystem::path&, const std::function<std::error_code(Output&)>&,
                                       std::optional<mode_t>);
    explicit Output(int fd) : fd_(fd) {}
    void flush();

    int fd_;
    std::string buffer_;
    std::error_code failure_;
};

// Replaces `destination` as write() does with the bytes `produce` hands to
// its Output, written into the temporary file as they come: a large file is
// never held whole. When `produce` answers a failure of its own, throws, or a
// write fails, the temporary file is removed and any previous file stays as
// it was; the answer is the failure (`produce`'s, or the first write's), and
// what `produce` throws goes on to the caller.
std::error_code writeStream(const std::filesystem::path& destination,
                            const std::function<std::error_code(Output&)>& produce,
                            std::optional<mode_t> mode = std::nullopt);

// Removes the temporary files that writes into `folder` left behind when
// their process was killed mid-write ("<name>.tmp-<pid>-<n>" of a process
// that no longer runs). Answers how many went.
int removeStaleTemporaries(const std::filesystem::path& folder);

// A name beside `destination` that no other write, of this process or
// another, uses: the name of a temporary file ("<name>.tmp-<pid>-<n>"). A
// file kept under it until it is renamed to its final name is, like those
// of the writes, spared by removeStaleTemporaries while its process runs
// and removed once it no longer does.
std::filesystem::path temporaryPath(const std::filesystem::path& destination);

// The file a temporary name of temporaryPath() stands for: `path` with its
// temporary suffixes ("<name>.tmp-<pid>-<n>", a temporary name's own too)
// taken off; `path` itself when its name is not a temporary one. Failures of
// writes under temporary names are the target's (WriteFailures).
std::filesystem::path targetOf(const std::filesystem::path& path);

// Flushes `folder` itself to disk: the names given, replaced or removed in
// it so far survive a crash. Answers the failure, or no error.
std::error_code syncFolder(const std::filesystem::path& folder);

}  // namespace AtomicFile
