#pragma once

// ArchiveExtractor of the engine module (LibarchiveExtractor, the space
// probed with statvfs), loaded at the first call, which throws
// EngineUnavailable when the module cannot be loaded. Safe from any thread.

#include "Platform/ArchiveExtractor.h"
#include "Platform/Linux/EngineModule.h"

class ModuleArchiveExtractor final : public ArchiveExtractor {
public:
    explicit ModuleArchiveExtractor(EngineModule& module = EngineModule::program());

    Outcome extractZip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                       const std::function<bool()>& cancelled) override;

private:
    LoadedEngine<ArchiveExtractor> engine_;
};
