#pragma once

// Small pictures of files: the image itself, the first page of a PDF, or the
// icon of the file's type.
//
// Backends: QtThumbnails (Platform/Qt) in the application, FakeThumbnails in
// tests.

#include "Platform/RasterImage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

class Thumbnails {
public:
    virtual ~Thumbnails() = default;

    // Makes a picture of the file at `path` whose longer side is at most
    // `pixels` and calls `completion` once, on any thread, with it or with
    // none. May be called from the main thread; the work happens elsewhere.
    virtual void request(const std::filesystem::path& path, std::int64_t pixels,
                         std::function<void(std::optional<RasterImage>)> completion) = 0;
};
