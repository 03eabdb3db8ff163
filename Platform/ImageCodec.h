#pragma once

// Reading and writing image files for the shelf's image actions.
//
// Decoding always takes the first image of a file (the first frame of an
// animation), turns it upright by its orientation tag and, with a pixel
// limit, shrinks it while decoding so that its longer side is at most the
// limit; an image is never enlarged. Writing goes to a file that the caller
// has already created (and so reserved); the codec replaces its contents.

#include "Platform/RasterImage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

enum class ImageFormat { jpeg, png, heic, tiff };

struct ImageEncoding {
    ImageFormat format = ImageFormat::jpeg;
    // Lossy quality from 0 to 1; absent is the encoder's default.
    std::optional<double> quality;
    // Keep the source's metadata (EXIF less its main-image tags and the
    // orientation, GPS, IPTC, colour profile); false writes none of it.
    bool keepMetadata = true;
};

class ImageCodec {
public:
    enum class Outcome { written, unreadable, writeFailed, cancelled };

    virtual ~ImageCodec() = default;

    // One decode and one encode: `source`, upright and shrunk to
    // `maxDimension` (none: full size), written to `destination`.
    // `cancelled` (may be empty) is asked while the pixels are worked on: a
    // yes stops the work and gives `cancelled`, and may leave a partial
    // destination for the caller to remove.
    virtual Outcome transcode(const std::filesystem::path& source, std::optional<std::int64_t> maxDimension,
                              const ImageEncoding& encoding, const std::filesystem::path& destination,
                              const std::function<bool()>& cancelled) = 0;

    // The upright first image as 8-bit sRGB (RGB, or RGBA when it has
    // transparency), or grey for grey images; none when the file is no image.
    virtual std::optional<RasterImage> decode(const std::filesystem::path& source,
                                              std::optional<std::int64_t> maxDimension) = 0;

    // PNG bytes of `image`, without metadata; none when encoding fails.
    virtual std::optional<std::string> encodePNG(const RasterImage& image) = 0;
    // Writes `image` as a PNG file without metadata.
    virtual bool writePNG(const RasterImage& image, const std::filesystem::path& destination) = 0;
};
