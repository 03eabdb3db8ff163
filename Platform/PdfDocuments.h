#pragma once

// Reading, splitting, merging and compressing PDF files for the shelf's PDF
// actions. Pages are counted from 0. Every writing call writes a file that the
// caller has already created (and so reserved), replacing its contents; a
// write that fails (a full disk) makes the call fail, and so does a yes from
// `cancelled` (may be empty), which is asked while the file is written. A
// failed call may leave a partial destination for the caller to remove.

#include "Platform/RasterImage.h"

#include "IslandCore/Foundation/Geometry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PdfDocument {
public:
    virtual ~PdfDocument() = default;

    virtual int pageCount() const = 0;
    // The text layer of a page in reading order, "" for a page without one;
    // none when the page cannot be read.
    virtual std::optional<std::string> pageText(int index) = 0;
    // The size in points of what `renderPage` draws of a page; none when the
    // page cannot be read.
    virtual std::optional<Size> pageSize(int index) = 0;
    // The page's media box rendered at `scale` pixels per point on white.
    virtual std::optional<RasterImage> renderPage(int index, double scale) = 0;
    // A PDF holding this one page.
    virtual bool writePage(int index, const std::filesystem::path& destination) = 0;
};

class PdfDocuments {
public:
    virtual ~PdfDocuments() = default;

    // None when the file is no PDF that can be opened without a password.
    virtual std::unique_ptr<PdfDocument> open(const std::filesystem::path& path) = 0;
    // One PDF with every page of `sources`, in order.
    virtual bool merge(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& destination,
                       const std::function<bool()>& cancelled) = 0;
    // A smaller copy: images re-encoded where that saves bytes (never
    // downsampled), objects packed into compressed object streams.
    virtual bool compress(const std::filesystem::path& source, const std::filesystem::path& destination,
                          const std::function<bool()>& cancelled) = 0;
};
