// The video and audio engines: re-encoded copies, sound alone, and GIFs.

#include "Services/Shelf/ShelfEngine.h"

#include "Services/Shelf/ShelfEngineDetail.h"
#include "Services/Shelf/ShelfOutputBatch.h"

#include "IslandCore/Shelf/ShelfActionSupport.h"

#include <algorithm>
#include <cmath>

using namespace ShelfEngineDetail;

ShelfEngine::Results ShelfEngine::exportMedia(const ShelfActionInput& input, MediaExport kind,
                                              std::string_view extension, std::string_view suffix) {
    requireExistingFile(input);
    auto& progress = *input.progress;
    progress.setTotalUnitCount(100 * static_cast<std::int64_t>(input.files.size()));
    const std::function<bool()> cancelled = [&progress] { return progress.isCancelled(); };
    ShelfOutputBatch outputs(backends_.shelfFolder);
    for (size_t i = 0; i < input.files.size(); ++i) {
        const auto& file = input.files[i];
        progress.throwIfCancelled();
        const auto info = backends_.media.probe(file, cancelled);
        progress.throwIfCancelled();
        if (!info) fail("This file can't be converted");
        if (kind == MediaExport::audioOnly && !info->hasAudio) fail("This video has no sound");
        if (kind == MediaExport::compressedVideo && !info->hasVideo) fail("This file can't be converted");

        const auto destination = outputs.createFile(ShelfActionSupport::outputName(nameOf(file), suffix, extension));
        if (!destination) fail("Export failed");
        const std::int64_t base = 100 * static_cast<std::int64_t>(i);
        const double duration = info->duration;
        const auto report = [&progress, base, duration](const MediaProgress& step) {
            if (!(duration > 0)) return;
            const double share = std::clamp(step.seconds / duration, 0.0, 1.0);
            progress.setCompletedUnitCount(base + static_cast<std::int64_t>(share * 100));
        };
        const MediaRequest request{kind, file, *destination, duration, 0};
        switch (backends_.media.transcode(request, report, cancelled)) {
        case MediaTranscoder::Outcome::done: progress.setCompletedUnitCount(base + 100); break;
        case MediaTranscoder::Outcome::cancelled: throw ShelfActionCancelled();
        case MediaTranscoder::Outcome::failed: fail("Export failed");
        }
    }
    return {ShelfActionResult::files(outputs.keep())};
}

ShelfEngine::Results ShelfEngine::makeGIF(const ShelfActionInput& input) {
    requireExistingFile(input);
    auto& progress = *input.progress;
    const std::function<bool()> cancelled = [&progress] { return progress.isCancelled(); };
    ShelfOutputBatch outputs(backends_.shelfFolder);
    for (const auto& file : input.files) {
        progress.throwIfCancelled();
        const auto info = backends_.media.probe(file, cancelled);
        progress.throwIfCancelled();
        if (!info || !info->hasVideo) fail("This file can't be converted");
        const auto times = ShelfActionSupport::gifFrameTimes(info->duration, MediaTranscoder::kGifFramesPerSecond,
                                                             MediaTranscoder::kGifMaxSeconds);
        if (times.empty()) continue;
        const auto destination = outputs.createFile(ShelfActionSupport::outputName(nameOf(file), "", "gif"));
        if (!destination) continue;
        const auto frames = static_cast<std::int64_t>(times.size());
        const std::int64_t base = progress.totalUnitCount();
        progress.setTotalUnitCount(base + frames);
        const auto report = [&progress, base, frames](const MediaProgress& step) {
            progress.setCompletedUnitCount(base + std::clamp<std::int64_t>(step.frames, 0, frames));
        };
        const MediaRequest request{MediaExport::gif, file, *destination, info->duration, frames};
        switch (backends_.media.transcode(request, report, cancelled)) {
        case MediaTranscoder::Outcome::done: progress.setCompletedUnitCount(base + frames); break;
        case MediaTranscoder::Outcome::cancelled: throw ShelfActionCancelled();
        case MediaTranscoder::Outcome::failed: outputs.discard(*destination); break;
        }
    }
    auto written = outputs.keep();
    if (written.empty()) fail("Couldn't make a GIF");
    return {ShelfActionResult::files(std::move(written))};
}
