#include "Platform/Linux/ModulePdfDocuments.h"

ModulePdfDocuments::ModulePdfDocuments(EngineModule& module)
    : engine_(module, [](const EngineModuleEntry& entry) { return entry.pdfDocuments(); }) {}

std::unique_ptr<PdfDocument> ModulePdfDocuments::open(const std::filesystem::path& path) {
    return engine_.required().open(path);
}

bool ModulePdfDocuments::merge(const std::vector<std::filesystem::path>& sources,
                               const std::filesystem::path& destination, const std::function<bool()>& cancelled) {
    return engine_.required().merge(sources, destination, cancelled);
}

bool ModulePdfDocuments::compress(const std::filesystem::path& source, const std::filesystem::path& destination,
                                  const std::function<bool()>& cancelled) {
    return engine_.required().compress(source, destination, cancelled);
}
