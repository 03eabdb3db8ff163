#pragma once

// PdfDocuments of the engine module (PopplerQpdfDocuments), loaded at the
// first call. Every call throws EngineUnavailable when the module cannot be
// loaded. The documents it opens are the module's own. Threads as
// PopplerQpdfDocuments: one document per thread at a time.

#include "Platform/Linux/EngineModule.h"
#include "Platform/PdfDocuments.h"

class ModulePdfDocuments final : public PdfDocuments {
public:
    explicit ModulePdfDocuments(EngineModule& module = EngineModule::program());

    std::unique_ptr<PdfDocument> open(const std::filesystem::path& path) override;
    bool merge(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& destination,
               const std::function<bool()>& cancelled) override;
    bool compress(const std::filesystem::path& source, const std::filesystem::path& destination,
                  const std::function<bool()>& cancelled) override;

private:
    LoadedEngine<PdfDocuments> engine_;
};
