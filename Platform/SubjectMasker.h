#pragma once

// Finds the subject of a picture for cutting it out of its background.

#include "Platform/RasterImage.h"

#include <cstdint>
#include <optional>
#include <vector>

class SubjectMasker {
public:
    virtual ~SubjectMasker() = default;

    // The subject's opacity for every pixel of `image` (width × height bytes,
    // row by row, 255 inside the subject, 0 in the background, soft at its
    // edge); none when the picture shows no subject distinct from its
    // background.
    virtual std::optional<std::vector<std::uint8_t>> subjectMask(const RasterImage& image) = 0;
};
