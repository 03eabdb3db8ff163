#pragma once

// A subject masker that keeps the picture's left half, or finds no subject
// when told so. Safe from any thread.

#include "Platform/SubjectMasker.h"

#include <atomic>

class FakeSubjectMasker final : public SubjectMasker {
public:
    void setFindsSubject(bool finds) { finds_ = finds; }

    std::optional<std::vector<std::uint8_t>> subjectMask(const RasterImage& image) override {
        if (!finds_ || !image.isValid()) return std::nullopt;
        std::vector<std::uint8_t> mask(static_cast<std::size_t>(image.width) * image.height, 0);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width / 2; ++x) mask[static_cast<std::size_t>(y) * image.width + x] = 255;
        return mask;
    }

private:
    std::atomic<bool> finds_{true};
};
