// The image engines: the recipe runner, PNG copies, mark-up copies, text
// recognition and background removal.

#include "Services/Shelf/ShelfEngine.h"

#include "Services/Shelf/ShelfEngineDetail.h"
#include "Services/Shelf/ShelfOutputBatch.h"

#include "IslandCore/Shelf/ShelfActionSupport.h"

using namespace ShelfEngineDetail;

namespace {

ImageFormat imageFormatNamed(const std::string& normalized) {
    if (normalized == "png") return ImageFormat::png;
    if (normalized == "heic") return ImageFormat::heic;
    if (normalized == "tiff") return ImageFormat::tiff;
    return ImageFormat::jpeg;
}

// The picture with `mask` as its alpha channel.
RasterImage withAlpha(const RasterImage& image, const std::vector<std::uint8_t>& mask) {
    RasterImage out{image.width, image.height, 4, {}};
    out.pixels.reserve(static_cast<size_t>(image.width) * image.height * 4);
    size_t i = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            if (image.bands >= 3)
                out.pixels.insert(out.pixels.end(), {p[0], p[1], p[2]});
            else
                out.pixels.insert(out.pixels.end(), {p[0], p[0], p[0]});
            out.pixels.push_back(mask[i++]);
        }
    return out;
}

}  // namespace

ShelfEngine::ShelfEngine(Backends backends) : backends_(std::move(backends)) {}

void ShelfEngine::putOnClipboard(PasteboardContents contents) {
    Pasteboard* pasteboard = &backends_.pasteboard;
    backends_.queue.post([pasteboard, contents = std::move(contents)] { pasteboard->write(contents); });
}

void ShelfEngine::copyToClipboard(const std::string& text) {
    PasteboardContents contents;
    contents.text = text;
    putOnClipboard(std::move(contents));
}

ShelfEngine::Results ShelfEngine::recipe(const ShelfActionInput& input, const std::vector<ShelfRecipeStep>& steps,
                                         std::string_view suffix) {
    requireExistingFile(input);
    auto& progress = *input.progress;
    progress.setTotalUnitCount(static_cast<std::int64_t>(input.files.size()));
    const std::function<bool()> cancelled = [&progress] { return progress.isCancelled(); };
    ShelfOutputBatch outputs(backends_.shelfFolder);
    for (const auto& file : input.files) {
        progress.throwIfCancelled();
        const auto plan =
            ShelfActionSupport::fold(steps, ShelfActionSupport::imageFormat(PathSupport::pathExtension(nameOf(file))));
        const auto name =
            ShelfActionSupport::outputName(nameOf(file), suffix, ShelfActionSupport::fileExtension(plan.format));
        const auto destination = outputs.createFile(name);
        if (!destination) fail("Couldn't write the image");
        const ImageEncoding encoding{imageFormatNamed(plan.format), plan.quality, plan.keepMetadata};
        switch (backends_.images.transcode(file, plan.maxDimension, encoding, *destination, cancelled)) {
        case ImageCodec::Outcome::written: progress.advance(); break;
        case ImageCodec::Outcome::unreadable: outputs.discard(*destination); break;
        case ImageCodec::Outcome::writeFailed: fail("Couldn't write the image");
        case ImageCodec::Outcome::cancelled: throw ShelfActionCancelled();
        }
    }
    auto written = outputs.keep();
    if (written.empty()) fail("No images could be read");
    return {ShelfActionResult::files(std::move(written))};
}

ShelfEngine::Results ShelfEngine::copyAsPNG(const ShelfActionInput& input) {
    requireExistingFile(input);
    const auto image = backends_.images.decode(input.files.front(), std::nullopt);
    if (!image) fail("No images could be read");
    auto png = backends_.images.encodePNG(*image);
    if (!png) fail("Couldn't write the image");
    PasteboardContents contents;
    contents.png = std::vector<std::uint8_t>(png->begin(), png->end());
    putOnClipboard(std::move(contents));
    return {ShelfActionResult::message(AppResources::localized("Copied as PNG"))};
}

ShelfEngine::Results ShelfEngine::annotate(const ShelfActionInput& input) {
    requireExistingFile(input);
    ShelfOutputBatch outputs(backends_.shelfFolder);
    for (const auto& file : input.files) {
        const auto destination = outputs.createFile(ShelfActionSupport::outputName(nameOf(file), "(markup)"));
        if (!destination) fail("Couldn't write the copy");
        copyInto(input, file, *destination);
    }
    auto copies = outputs.keep();
    Workspace* workspace = &backends_.workspace;
    backends_.queue.post([workspace, copies] {
        for (const auto& copy : copies) workspace->openFile(copy);
    });
    return {ShelfActionResult::files(std::move(copies))};
}

ShelfEngine::Results ShelfEngine::ocrImages(const ShelfActionInput& input) {
    requireExistingFile(input);
    auto& progress = *input.progress;
    progress.setTotalUnitCount(static_cast<std::int64_t>(input.files.size()));
    std::string joined;
    for (const auto& file : input.files) {
        progress.throwIfCancelled();
        if (const auto image = backends_.images.decode(file, std::nullopt)) {
            const auto text =
                backends_.textRecognizer.recognize(*image, [&progress] { return progress.isCancelled(); });
            if (!text.empty()) joined += (joined.empty() ? "" : "\n\n") + text;
        }
        progress.advance();
    }
    progress.throwIfCancelled();  // a recognition cut short found nothing
    if (joined.empty()) return {ShelfActionResult::message(AppResources::localized("No text found"))};
    copyToClipboard(joined);
    return {ShelfActionResult::text(joined),
            ShelfActionResult::message(AppResources::localized("Text copied and added to the shelf"))};
}

ShelfEngine::Results ShelfEngine::removeBackground(const ShelfActionInput& input) {
    requireExistingFile(input);
    auto& progress = *input.progress;
    progress.setTotalUnitCount(static_cast<std::int64_t>(input.files.size()));
    ShelfOutputBatch outputs(backends_.shelfFolder);
    for (const auto& file : input.files) {
        progress.throwIfCancelled();
        const auto image = backends_.images.decode(file, std::nullopt);
        if (!image) continue;
        const auto mask = backends_.subjects.subjectMask(*image);
        if (!mask) fail("No subject found in the image");
        const auto destination = outputs.createFile(ShelfActionSupport::outputName(nameOf(file), "(cut out)", "png"));
        if (!destination || !backends_.images.writePNG(withAlpha(*image, *mask), *destination))
            fail("Couldn't write the image");
        progress.advance();
    }
    auto written = outputs.keep();
    if (written.empty()) return {ShelfActionResult::message(AppResources::localized("No subject found"))};
    return {ShelfActionResult::files(std::move(written))};
}
