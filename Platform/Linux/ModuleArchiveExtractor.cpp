#include "Platform/Linux/ModuleArchiveExtractor.h"

ModuleArchiveExtractor::ModuleArchiveExtractor(EngineModule& module)
    : engine_(module, [](const EngineModuleEntry& entry) { return entry.archiveExtractor(); }) {}

ArchiveExtractor::Outcome ModuleArchiveExtractor::extractZip(const std::filesystem::path& archive,
                                                             const std::filesystem::path& destination,
                                                             const std::function<bool()>& cancelled) {
    return engine_.required().extractZip(archive, destination, cancelled);
}
