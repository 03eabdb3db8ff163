#pragma once

// Finds the printed text in a picture. Shared by the shelf's text actions
// and the region watches.

#include "Platform/RasterImage.h"

#include <functional>
#include <string>

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // The lines of text found in `image`, in reading order, each trimmed,
    // joined with "\n"; "" when there is none or recognition is unavailable.
    // Never fails. `cancelled` (may be empty) is asked while recognising: a
    // yes ends the recognition early with what it found so far, often "".
    virtual std::string recognize(const RasterImage& image, const std::function<bool()>& cancelled) = 0;
};
