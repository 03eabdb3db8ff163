#include "Platform/Linux/ModuleImageCodec.h"

ModuleImageCodec::ModuleImageCodec(EngineModule& module)
    : engine_(module, [](const EngineModuleEntry& entry) { return entry.imageCodec(); }) {}

ImageCodec::Outcome ModuleImageCodec::transcode(const std::filesystem::path& source,
                                                std::optional<std::int64_t> maxDimension, const ImageEncoding& encoding,
                                                const std::filesystem::path& destination,
                                                const std::function<bool()>& cancelled) {
    return engine_.required().transcode(source, maxDimension, encoding, destination, cancelled);
}

std::optional<RasterImage> ModuleImageCodec::decode(const std::filesystem::path& source,
                                                    std::optional<std::int64_t> maxDimension) {
    return engine_.required().decode(source, maxDimension);
}

std::optional<std::string> ModuleImageCodec::encodePNG(const RasterImage& image) {
    return engine_.required().encodePNG(image);
}

bool ModuleImageCodec::writePNG(const RasterImage& image, const std::filesystem::path& destination) {
    return engine_.required().writePNG(image, destination);
}
