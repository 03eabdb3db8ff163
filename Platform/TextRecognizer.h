#pragma once

// Finds the printed text in a picture. Shared by the shelf's text actions
// and the region watches.

#include "Platform/RasterImage.h"

#include <string>

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // The lines of text found in `image`, in reading order, each trimmed,
    // joined with "\n"; "" when there is none or recognition is unavailable.
    // Never fails.
    virtual std::string recognize(const RasterImage& image) = 0;
};
