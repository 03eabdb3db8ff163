#pragma once

// Small helpers the engine's source files share.

#include "Services/Shelf/ShelfActionError.h"
#include "Services/Shelf/ShelfActionInput.h"
#include "Services/Shell/AppResources.h"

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

}  // namespace ShelfEngineDetail
