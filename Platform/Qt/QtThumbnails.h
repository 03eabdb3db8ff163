#pragma once

// Thumbnails made on a small pool of worker threads: pictures through
// QImageReader (EXIF orientation applied, decoded straight at the wanted
// size), a PDF's first page rendered by the PdfDocuments it is given,
// anything else as the icon of its MIME type from the desktop's icon theme
// (drawn on the GUI thread).

#include "Platform/Thumbnails.h"

#include <memory>

class PdfDocuments;
class QThreadPool;

class QtThumbnails final : public Thumbnails {
public:
    // `pdfs` must outlive the thumbnails; it is used on the worker threads.
    explicit QtThumbnails(PdfDocuments& pdfs);
    // Waits for the requests under way.
    ~QtThumbnails() override;

    void request(const std::filesystem::path& path, std::int64_t pixels,
                 std::function<void(std::optional<RasterImage>)> completion) override;

private:
    PdfDocuments& pdfs_;
    std::unique_ptr<QThreadPool> pool_;
};
