// The one exported function of libKorvidEngines.so: the table of factories
// that BackendModule looks up after loading the module.

#include "Platform/Linux/EngineModuleEntry.h"
#include "Platform/Linux/Engines/GrabCutSubjectMasker.h"
#include "Platform/Linux/Engines/LibarchiveExtractor.h"
#include "Platform/Linux/Engines/PopplerQpdfDocuments.h"
#include "Platform/Linux/Engines/TesseractTextRecognizer.h"
#include "Platform/Linux/Engines/VipsImageCodec.h"

namespace {

const EngineModuleEntry kEntry{
    .header = {EngineModuleEntry::kVersion, sizeof(EngineModuleEntry), &ModuleLog::connect},
    .imageCodec = []() -> std::unique_ptr<ImageCodec> { return std::make_unique<VipsImageCodec>(); },
    .textRecognizer = [](const std::optional<std::string>& localeName,
                         const std::vector<std::string>& alsoRead) -> std::unique_ptr<TextRecognizer> {
        return std::make_unique<TesseractTextRecognizer>(
            localeName.value_or(TesseractTextRecognizer::currentLocaleName()), alsoRead);
    },
    .subjectMasker = []() -> std::unique_ptr<SubjectMasker> { return std::make_unique<GrabCutSubjectMasker>(); },
    .pdfDocuments = []() -> std::unique_ptr<PdfDocuments> { return std::make_unique<PopplerQpdfDocuments>(); },
    .archiveExtractor = []() -> std::unique_ptr<ArchiveExtractor> { return std::make_unique<LibarchiveExtractor>(); },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const EngineModuleEntry* korvidEngineModule() { return &kEntry; }
