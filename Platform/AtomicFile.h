#pragma once

// The one way Korvid replaces a file it owns: readers, and a crash or kill at
// any moment, see either the previous complete file or the new complete one,
// never a mix.

#include <filesystem>
#include <optional>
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

// Removes the temporary files that writes into `folder` left behind when
// their process was killed mid-write ("<name>.tmp-<pid>-<n>" of a process
// that no longer runs). Answers how many went.
int removeStaleTemporaries(const std::filesystem::path& folder);

}  // namespace AtomicFile
