#pragma once

// PdfDocuments over poppler-cpp (page count, text layer, rendering) and
// libqpdf (one-page copies, merging, compressing). Both libraries' messages
// are kept off standard error. qpdf writes every PDF into memory blocks that
// go out with checked writes and a checked close, so a full disk is a failure
// and never a cut-off PDF reported as written. One document is used by one thread at a time;
// separate documents may be used from different threads.

#include "Platform/PdfDocuments.h"

class PopplerQpdfDocuments final : public PdfDocuments {
public:
    PopplerQpdfDocuments();

    std::unique_ptr<PdfDocument> open(const std::filesystem::path& path) override;
    bool merge(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& destination,
               const std::function<bool()>& cancelled) override;
    bool compress(const std::filesystem::path& source, const std::filesystem::path& destination,
                  const std::function<bool()>& cancelled) override;
};
