#pragma once

// Writing a file so that every failure is seen: each write is checked and
// retried until all bytes are out, and the close is checked too (a full disk
// or a file-size limit may only show there). Nothing is buffered here, so a
// write that returned without error has reached the kernel.

#include "Platform/Linux/UniqueFd.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

class CheckedFileOutput {
public:
    enum class Open {
        replacing,  // created when missing, emptied when not
        newFile,  // created; a file already there is an error (EEXIST)
    };

    // Opens `path` for writing.
    explicit CheckedFileOutput(const std::filesystem::path& path, Open open = Open::replacing);

    // The first failure so far: opening, a write or the close.
    std::error_code error() const { return error_; }

    // Writes all of `data`; after a failure it writes nothing more.
    std::error_code write(std::string_view data);
    // Closes the file; answers the first failure of the whole output.
    std::error_code close();

    // Copies the bytes and the permissions of the file `source` into
    // `destination`, opened as `open` says, asking `cancelled` (may be empty)
    // between blocks of 1 MiB: a yes ends the copy with
    // std::errc::operation_canceled. A failed or cancelled copy leaves the
    // partial destination for the caller to remove.
    static std::error_code copy(const std::filesystem::path& source, const std::filesystem::path& destination,
                                const std::function<bool()>& cancelled = {}, Open open = Open::replacing);

private:
    UniqueFd fd_;
    std::error_code error_;
};
