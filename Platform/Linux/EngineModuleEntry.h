#pragma once

// What the engine module (libKorvidEngines.so, built from
// Platform/Linux/Engines/) exports: one function, kEntryName, answering a
// table of factories for its engines. The program and the module come from the
// same build; the version and the table's size tell a module of another build
// apart, which the loader refuses.

#include "Platform/ArchiveExtractor.h"
#include "Platform/ImageCodec.h"
#include "Platform/LogSink.h"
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

    int version = kVersion;
    std::size_t size = sizeof(EngineModuleEntry);

    // Sends the module's log records to `write` (the program's Log::write):
    // the module has a copy of the log code of its own, with no sink.
    void (*connectLog)(void (*write)(const LogRecord& record));

    std::unique_ptr<ImageCodec> (*imageCodec)();
    // `localeName` none: the process's locale (LC_ALL, LC_MESSAGES or LANG).
    std::unique_ptr<TextRecognizer> (*textRecognizer)(const std::optional<std::string>& localeName,
                                                      const std::vector<std::string>& alsoRead);
    std::unique_ptr<SubjectMasker> (*subjectMasker)();
    std::unique_ptr<PdfDocuments> (*pdfDocuments)();
    std::unique_ptr<ArchiveExtractor> (*archiveExtractor)();
};

// The type of the exported entry function.
using EngineModuleEntryFunction = const EngineModuleEntry* (*)();
