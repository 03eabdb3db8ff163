#pragma once

// The desktop's database of file types (MIME types), looked up by file name.
//
// Backends: QtFileTypes (QMimeDatabase, Platform/Qt) in the application,
// FakeFileTypes in tests. Safe from any thread.

#include <optional>
#include <string>
#include <string_view>

class FileTypes {
public:
    virtual ~FileTypes() = default;

    // The type that the name's extension suggests ("image/png"); none when
    // the name tells nothing.
    virtual std::optional<std::string> typeForFileName(std::string_view name) const = 0;
    // Whether `type` is `ancestor` or inherits from it ("text/x-csrc" from "text/plain").
    virtual bool inherits(std::string_view type, std::string_view ancestor) const = 0;

    // Whether the name's type is an image type.
    bool isImage(std::string_view name) const {
        auto type = typeForFileName(name);
        return type && type->starts_with("image/");
    }
};
