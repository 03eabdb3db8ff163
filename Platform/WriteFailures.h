#pragma once

// The files of Korvid's whose last write failed, and the pause before a store
// tries such a write again. A store whose file cannot be written (a full
// disk, a home over its quota, a folder gone read-only) keeps its change as
// unsaved and tries again by itself, at growing pauses, for as long as it
// runs (Services/Shell/SaveRetry; the settings' own writer thread). The log
// hears of it twice, however many tries fail in between:
//
//   Write shelf.json failed: No space left on device      (the first failure)
//   Wrote shelf.json again after 4 failed tries            (the first success after it)
//
// A failure for another reason than the one logged is logged too (in the
// first line's form), so the log never keeps a stale reason. The book is
// keyed by the file's path; a write under a temporary name of the file's
// (AtomicFile::temporaryPath, as a writer uses that renames the file into
// place later) is the file's own: logged and kept under the file's name
// (AtomicFile::targetOf). The book holds at most kMostFiles files: past them,
// the one that failed longest ago leaves it. Any thread.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace WriteFailures {

// Seconds from the first failure in a row to the next try, doubling with
// each failure after it up to the longest.
inline constexpr double kFirstPause = 2.0;
inline constexpr double kLongestPause = 10.0;
inline constexpr std::size_t kMostFiles = 1024;

// The pause before the next try after `failures` (1 and up) failures in a
// row: 2, 4, 8, 10, 10, … seconds.
double retryPause(int failures);

// A write of `file` failed for `reason`: logged ("Write <file name> failed:
// <reason>", category "app") unless the file's last write failed already for
// the same reason.
void failed(const std::filesystem::path& file, std::string_view reason);
// A write of `file` reached the disk: when its last one had failed, logged
// ("Wrote <file name> again after <n> failed tries", category "app") and the
// file leaves the book.
void succeeded(const std::filesystem::path& file);
// Whether the last write of `file` failed.
bool isFailing(const std::filesystem::path& file);

}  // namespace WriteFailures
