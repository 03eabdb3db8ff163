#pragma once

// Artwork decoding with Qt's image readers on one worker thread of its own:
// the image is read at its thumbnail size (formats that can, such as JPEG,
// decode at a reduced scale, so the full image is never held), turned
// upright by its orientation tag, and drawn into the colour sample with
// smooth interpolation. Requests are handled in the order received;
// destroying the decoder waits for the one being decoded and drops the rest.

#include "Platform/ArtworkDecoder.h"
#include "Platform/SerialWorker.h"

class QtArtworkDecoder final : public ArtworkDecoder {
public:
    void decode(std::vector<uint8_t> bytes, Completion completion) override;

    // The decoding itself, on the calling thread.
    static std::optional<DecodedArtwork> decodeNow(const std::vector<uint8_t>& bytes);

private:
    SerialWorker worker_;
};
