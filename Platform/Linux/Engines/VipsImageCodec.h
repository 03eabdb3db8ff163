#pragma once

// ImageCodec over libvips: vips_thumbnail decodes (shrink-on-load, turned
// upright by the orientation tag, first page only); the JPEG, PNG, HEIC
// (libheif, HEVC) and TIFF savers write. Files are opened as sources, never by
// name, so a name with "[" is not read as loader options. The operation cache
// is off: every call reads the file as it is now. A cancelled transcode
// stops through libvips' kill flag at its next piece of pixels; the HEIC
// encoder, which gets the whole picture at once, is not stopped midway.
// Safe from any thread.
//
// Kept metadata: the source's EXIF less its IFD0 tags (make, model and the
// like) and its orientation, its GPS, IPTC and colour profile; XMP is
// dropped. libvips always writes the orientation tag of the upright image
// (1, normal) into the EXIF it saves. Without metadata the savers' strip
// option writes none, after an image with an embedded colour profile was
// turned into sRGB.

#include "Platform/ImageCodec.h"

class VipsImageCodec final : public ImageCodec {
public:
    VipsImageCodec();

    Outcome transcode(const std::filesystem::path& source, std::optional<std::int64_t> maxDimension,
                      const ImageEncoding& encoding, const std::filesystem::path& destination,
                      const std::function<bool()>& cancelled) override;
    std::optional<RasterImage> decode(const std::filesystem::path& source,
                                      std::optional<std::int64_t> maxDimension) override;
    std::optional<std::string> encodePNG(const RasterImage& image) override;
    bool writePNG(const RasterImage& image, const std::filesystem::path& destination) override;
};
