#include "Platform/Linux/ModuleTextRecognizer.h"

#include <utility>

ModuleTextRecognizer::ModuleTextRecognizer(std::optional<std::string> localeName, std::vector<std::string> alsoRead,
                                           EngineModule& module)
    : engine_(module, [localeName = std::move(localeName), alsoRead = std::move(alsoRead)](
                          const EngineModuleEntry& entry) { return entry.textRecognizer(localeName, alsoRead); }) {}

std::string ModuleTextRecognizer::recognize(const RasterImage& image, const std::function<bool()>& cancelled) {
    TextRecognizer* engine = engine_.get();
    return engine ? engine->recognize(image, cancelled) : std::string();
}
