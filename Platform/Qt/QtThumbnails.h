#pragma once

// Thumbnails made on a small pool of worker threads: pictures through
// QImageReader (EXIF orientation applied, decoded straight at the wanted
// size), a PDF's first page through poppler, anything else as the icon of
// its MIME type from the desktop's icon theme (drawn on the GUI thread).

#include "Platform/Thumbnails.h"

#include <memory>

class QThreadPool;

class QtThumbnails final : public Thumbnails {
public:
    QtThumbnails();
    // Waits for the requests under way.
    ~QtThumbnails() override;

    void request(const std::filesystem::path& path, std::int64_t pixels,
                 std::function<void(std::optional<RasterImage>)> completion) override;

private:
    std::unique_ptr<QThreadPool> pool_;
};
