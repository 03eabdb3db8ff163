#include "Platform/Linux/ModuleSubjectMasker.h"

ModuleSubjectMasker::ModuleSubjectMasker(EngineModule& module)
    : engine_(module, [](const EngineModuleEntry& entry) { return entry.subjectMasker(); }) {}

std::optional<std::vector<std::uint8_t>> ModuleSubjectMasker::subjectMask(const RasterImage& image) {
    return engine_.required().subjectMask(image);
}
