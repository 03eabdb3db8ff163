#pragma once

// Turns a track's artwork (encoded image bytes as the player supplied them)
// into a bounded thumbnail and the small sample its glow colour is taken
// from, off the caller's thread.
//
// Backends: QtArtworkDecoder (Platform/Qt) in the application,
// FakeArtworkDecoder in tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A raster image: RGBA, 8 bits per channel, not premultiplied, rows of
// width * 4 bytes, top row first.
struct ArtworkImage {
    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint8_t> rgba;

    friend bool operator==(const ArtworkImage&, const ArtworkImage&) = default;
};

struct DecodedArtwork {
    // At most kMaxThumbnailSide pixels on the longer side, never enlarged,
    // turned upright by the image's orientation tag.
    ArtworkImage thumbnail;
    // The whole thumbnail drawn into kSampleSide x kSampleSide pixels
    // (stretched to the square): RGBA, premultiplied alpha, rows of 96 bytes,
    // transparent where nothing was drawn.
    std::vector<uint8_t> sample;
};

class ArtworkDecoder {
public:
    static constexpr int64_t kMaxThumbnailSide = 512;
    static constexpr int64_t kSampleSide = 24;

    using Completion = std::function<void(std::optional<DecodedArtwork>)>;

    virtual ~ArtworkDecoder() = default;

    // Decodes `bytes` away from the calling thread and calls `completion` with
    // the result, or none when the bytes are not an image this decoder reads,
    // on a thread of the decoder's own. A decoder destroyed first may drop
    // completions it has not called yet.
    virtual void decode(std::vector<uint8_t> bytes, Completion completion) = 0;
};
