#pragma once

// What the engine module (libKorvidEngines.so, built from
// Platform/Linux/Engines/) exports: a table of factories for its engines,
// loaded as every module is (see BackendModule).

#include "Platform/ArchiveExtractor.h"
#include "Platform/ImageCodec.h"
#include "Platform/Linux/ModuleEntryHeader.h"
#include "Platform/PdfDocuments.h"
#include "Platform/SubjectMasker.h"
#include "Platform/TextRecognizer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct EngineModuleEntry {
    static constexpr int kVersion = 1;
    static constexpr const char* kEntryName = "korvidEngineModule";
    static constexpr const char* kFileName = "libKorvidEngines.so";

    ModuleEntryHeader header{kVersion, sizeof(EngineModuleEntry)};
    std::unique_ptr<ImageCodec> (*imageCodec)() = nullptr;
    // `localeName` none: the process's locale (LC_ALL, LC_MESSAGES or LANG).
    std::unique_ptr<TextRecognizer> (*textRecognizer)(const std::optional<std::string>& localeName,
                                                      const std::vector<std::string>& alsoRead) = nullptr;
    std::unique_ptr<SubjectMasker> (*subjectMasker)() = nullptr;
    std::unique_ptr<PdfDocuments> (*pdfDocuments)() = nullptr;
    std::unique_ptr<ArchiveExtractor> (*archiveExtractor)() = nullptr;
};
