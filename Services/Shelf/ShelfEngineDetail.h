#pragma once

// Small helpers the engine's source files share.

#include "Services/Shelf/ShelfActionError.h"
#include "Services/Shelf/ShelfActionInput.h"
#include "Services/Shell/AppResources.h"

#include "Platform/CheckedFileOutput.h"
#include "Platform/Log.h"

#include "IslandCore/Foundation/PathSupport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

namespace ShelfEngineDetail {

// Throws the user-facing failure with its localised text.
[[noreturn]] inline void fail(std::string_view english) { throw ShelfActionError(AppResources::localized(english)); }

// The input's files, when at least one of them exists; else the failure
// "None of the files could be found".
inline void requireExistingFile(const ShelfActionInput& input) {
    const bool any = std::any_of(input.files.begin(), input.files.end(), [](const std::filesystem::path& file) {
        std::error_code ignored;
        return std::filesystem::exists(file, ignored);
    });
    if (!any) fail("None of the files could be found");
}

// The file's name: its last path component.
inline std::string nameOf(const std::filesystem::path& file) { return PathSupport::lastPathComponent(file.string()); }

// `english` localised, its "%@" replaced by `name`.
inline std::string localizedNaming(std::string_view english, const std::string& name) {
    std::string text = AppResources::localized(english);
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, name);
    return text;
}

// Fails with `english`, whose "%@" becomes the file's name; the full path and
// the system's reason go to the log only.
[[noreturn]] inline void failOn(std::string_view english, const std::filesystem::path& file,
                                const std::error_code& reason) {
    Log::app().error("Shelf action failed on %{public}s: %{public}s", file.string(), reason.message());
    throw ShelfActionError(localizedNaming(english, nameOf(file)));
}

// Copies `source` to the output `destination` with every write checked,
// stopping between blocks once the job is cancelled. Fails with
// "Couldn't copy “<name>”"; the caller's output batch removes what it wrote.
inline void copyInto(const ShelfActionInput& input, const std::filesystem::path& source,
                     const std::filesystem::path& destination) {
    const auto& progress = *input.progress;
    const auto error = CheckedFileOutput::copy(source, destination, [&progress] { return progress.isCancelled(); });
    if (error == std::errc::operation_canceled) throw ShelfActionCancelled();
    if (error) failOn("Couldn't copy \u201c%@\u201d", source, error);
}

}  // namespace ShelfEngineDetail
