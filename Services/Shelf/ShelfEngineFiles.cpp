// The folder and archive engines: size summaries, unzipping, renamed copies.

#include "Services/Shelf/ShelfEngine.h"

#include "Services/Shelf/ShelfEngineDetail.h"
#include "Services/Shelf/ShelfFileTools.h"
#include "Services/Shelf/ShelfOutputBatch.h"

#include "IslandCore/Shelf/ShelfActionSupport.h"

#include <cmath>
#include <ctime>

using namespace ShelfEngineDetail;

namespace {

ShelfActionSupport::Day localDay(Date date) {
    const double seconds = date.secondsSince1970;
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) return {};
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!::localtime_r(&time, &local)) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

ShelfEngine::Results ShelfEngine::sizeSummary(const ShelfActionInput& input) {
    requireExistingFile(input);
    const auto& progress = *input.progress;
    std::string lines;
    for (const auto& folder : input.files) {
        const auto size = ShelfFileTools::folderSize(folder, [&progress] { return progress.isCancelled(); });
        progress.throwIfCancelled();
        if (!lines.empty()) lines += "\n";
        lines += nameOf(folder) + ": " + ShelfActionSupport::byteCountText(size.bytes) + " \u00b7 " +
                 AppResources::localizedCount("%d file", "%d files", size.files);
    }
    return {ShelfActionResult::message(lines)};
}

ShelfEngine::Results ShelfEngine::unzip(const ShelfActionInput& input) {
    requireExistingFile(input);
    auto& progress = *input.progress;
    ShelfOutputBatch outputs(backends_.shelfFolder);
    const auto cancelled = [&progress] { return progress.isCancelled(); };
    for (const auto& archive : input.files) {
        progress.throwIfCancelled();
        const auto folder = outputs.createFolder(ShelfActionSupport::outputName(nameOf(archive), "", ""));
        if (!folder) fail("Couldn't create the folder");
        switch (backends_.archives.extractZip(archive, *folder, cancelled)) {
        case ArchiveExtractor::Outcome::extracted: break;
        case ArchiveExtractor::Outcome::failed: outputs.discard(*folder); break;
        case ArchiveExtractor::Outcome::cancelled: throw ShelfActionCancelled();
        case ArchiveExtractor::Outcome::lowDiskSpace: fail("Not enough free disk space to unzip");
        }
    }
    auto folders = outputs.keep();
    if (folders.empty()) fail("Couldn't unzip (only .zip is supported)");
    return {ShelfActionResult::files(std::move(folders))};
}

ShelfEngine::Results ShelfEngine::renamedCopies(const ShelfActionInput& input) {
    if (!input.parameter || input.parameter->empty()) throw ShelfActionCancelled();
    requireExistingFile(input);
    const auto day = localDay(backends_.queue.now());
    const auto count = static_cast<std::int64_t>(input.files.size());
    ShelfOutputBatch outputs(backends_.shelfFolder);
    for (std::int64_t i = 0; i < count; ++i) {
        const auto& file = input.files[static_cast<size_t>(i)];
        const auto name = ShelfActionSupport::renamed(nameOf(file), *input.parameter, i, count, day);
        const auto destination = outputs.createFile(name);
        if (!destination) fail("Couldn't write the copy");
        copyInto(input, file, *destination);
    }
    return {ShelfActionResult::files(outputs.keep())};
}
