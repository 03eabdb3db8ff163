#pragma once

// ImageCodec of the engine module (VipsImageCodec), loaded at the first call.
// Every call throws EngineUnavailable when the module cannot be loaded. Safe
// from any thread.

#include "Platform/ImageCodec.h"
#include "Platform/Linux/EngineModule.h"

class ModuleImageCodec final : public ImageCodec {
public:
    explicit ModuleImageCodec(EngineModule& module = EngineModule::program());

    Outcome transcode(const std::filesystem::path& source, std::optional<std::int64_t> maxDimension,
                      const ImageEncoding& encoding, const std::filesystem::path& destination,
                      const std::function<bool()>& cancelled) override;
    std::optional<RasterImage> decode(const std::filesystem::path& source,
                                      std::optional<std::int64_t> maxDimension) override;
    std::optional<std::string> encodePNG(const RasterImage& image) override;
    bool writePNG(const RasterImage& image, const std::filesystem::path& destination) override;

private:
    LoadedEngine<ImageCodec> engine_;
};
