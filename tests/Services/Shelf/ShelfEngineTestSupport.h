#pragma once

// What the tests of the shelf's engines and action table share: the
// engine's backends as Fakes or as the Linux ones, a shelf service over a
// given catalogue, and readers of results and failures.

#include "Platform/Linux/FfmpegMediaTranscoder.h"
#include "Services/Shelf/ShelfActionError.h"
#include "Services/Shelf/ShelfEngine.h"
#include "tests/Services/Shelf/ShelfTestSupport.h"

#include "Platform/Fake/FakeArchiveExtractor.h"
#include "Platform/Fake/FakeImageCodec.h"
#include "Platform/Fake/FakeMediaTranscoder.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakePdfDocuments.h"
#include "Platform/Fake/FakeSubjectMasker.h"
#include "Platform/Fake/FakeTextRecognizer.h"
#include "Platform/Linux/Engines/GrabCutSubjectMasker.h"
#include "Platform/Linux/Engines/LibarchiveExtractor.h"
#include "Platform/Linux/Engines/PopplerQpdfDocuments.h"
#include "Platform/Linux/Engines/TesseractTextRecognizer.h"
#include "Platform/Linux/Engines/VipsImageCodec.h"
#include "Platform/Linux/ModuleArchiveExtractor.h"
#include "Platform/Linux/ModuleImageCodec.h"
#include "Platform/Linux/ModulePdfDocuments.h"
#include "Platform/Linux/ModuleSubjectMasker.h"
#include "Platform/Linux/ModuleTextRecognizer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ShelfEngineTesting {

namespace fs = std::filesystem;

// The engine's own backends as Fakes.
struct FakeEngineBackends {
    ShelfEngine::Backends with(MainQueue& queue, Pasteboard& pasteboard, Workspace& workspace, fs::path shelfFolder) {
        return {queue,    pasteboard, workspace, images,   recognizer,
                subjects, pdfs,       media,     archives, std::move(shelfFolder)};
    }
    FakeImageCodec images;
    FakeTextRecognizer recognizer;
    FakeSubjectMasker subjects;
    FakePdfDocuments pdfs;
    FakeMediaTranscoder media;
    FakeArchiveExtractor archives;
};

// The engine's own backends as the Linux ones (English text recognition).
struct LinuxEngineBackends {
    ShelfEngine::Backends with(MainQueue& queue, Pasteboard& pasteboard, Workspace& workspace, fs::path shelfFolder) {
        return {queue,    pasteboard, workspace, images,   recognizer,
                subjects, pdfs,       media,     archives, std::move(shelfFolder)};
    }
    VipsImageCodec images;
    TesseractTextRecognizer recognizer{"en_US.UTF-8"};
    GrabCutSubjectMasker subjects;
    PopplerQpdfDocuments pdfs;
    FfmpegMediaTranscoder media;
    // The test machine's own disk may be nearly full; the free-space stop has
    // a test of its own.
    LibarchiveExtractor archives{[](const fs::path&) { return std::optional<LibarchiveExtractor::Space>{}; }};
};

// The engine's backends as the application makes them, over an engine module
// that is not there (a folder that does not exist).
struct MissingModuleEngineBackends {
    ShelfEngine::Backends with(MainQueue& queue, Pasteboard& pasteboard, Workspace& workspace, fs::path shelfFolder) {
        return {queue,    pasteboard, workspace, images,   recognizer,
                subjects, pdfs,       media,     archives, std::move(shelfFolder)};
    }
    EngineModule module{fs::temp_directory_path() / "korvid-no-engine-module" / EngineModule::kFileName};
    ModuleImageCodec images{module};
    ModuleTextRecognizer recognizer{std::nullopt, {}, module};
    ModuleSubjectMasker subjects{module};
    ModulePdfDocuments pdfs{module};
    FfmpegMediaTranscoder media;
    ModuleArchiveExtractor archives{module};
};

// A shelf service over the fixture's Fakes with this catalogue.
inline std::unique_ptr<ShelfService> serviceWith(ShelfTesting::ShelfFixture& fixture, ShelfActionCatalog& catalog) {
    ShelfService::Backends backends{fixture.queue,
                                    fixture.settings,
                                    fixture.bookmarks,
                                    fixture.thumbnails,
                                    fixture.fileTypes,
                                    fixture.workspace,
                                    fixture.folderPicker,
                                    fixture.textPrompt,
                                    catalog,
                                    fixture.activities,
                                    fixture.interaction,
                                    fixture.support.path(),
                                    fixture.opened.path() / "Opened"};
    return std::make_unique<ShelfService>(backends);
}

inline ShelfActionInput inputWith(std::vector<fs::path> files, std::optional<std::string> parameter = std::nullopt) {
    ShelfActionInput input;
    input.files = std::move(files);
    input.parameter = std::move(parameter);
    return input;
}

// The files of a run that returned exactly one files result; else none.
inline std::vector<fs::path> filesOf(const ShelfEngine::Results& results) {
    if (results.size() != 1) return {};
    const auto* files = std::get_if<ShelfActionResult::Files>(&results.front().value);
    return files ? files->urls : std::vector<fs::path>{};
}

inline std::vector<std::string> namesOf(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& path : paths) out.push_back(path.filename().string());
    return out;
}

// The text of the failure `run` throws: "Cancelled" for a cancellation,
// else the error's description; "" when it throws none.
template <typename Run>
std::string failureOf(Run&& run) {
    try {
        run();
    } catch (const ShelfActionCancelled&) {
        return "Cancelled";
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

}  // namespace ShelfEngineTesting
