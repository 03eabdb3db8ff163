// The PDF engines: text (with recognition of pages that are pictures),
// merging, splitting and compressing. Files that are no PDF are skipped.

#include "Services/Shelf/ShelfEngine.h"

#include "Services/Shelf/ShelfEngineDetail.h"
#include "Services/Shelf/ShelfOutputBatch.h"

#include "IslandCore/Shelf/ShelfActionSupport.h"

using namespace ShelfEngineDetail;

namespace {

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// Visits every page of every PDF of the input in order; the progress total
// grows by each document's pages, the cancel flag is checked before each
// page, and a page counts as done when the visit says so.
template <typename Visit>
void eachPage(PdfDocuments& pdfs, const ShelfActionInput& input, Visit&& visit) {
    auto& progress = *input.progress;
    for (const auto& file : input.files) {
        const auto document = pdfs.open(file);
        if (!document) continue;
        const int pages = document->pageCount();
        progress.setTotalUnitCount(progress.totalUnitCount() + pages);
        for (int index = 0; index < pages; ++index) {
            progress.throwIfCancelled();
            if (visit(file, *document, index)) progress.advance();
        }
    }
}

}  // namespace

ShelfEngine::Results ShelfEngine::pdfText(const ShelfActionInput& input) {
    requireExistingFile(input);
    std::vector<std::string> texts;
    eachPage(backends_.pdfs, input, [&](const std::filesystem::path&, PdfDocument& document, int index) {
        const auto text = document.pageText(index);
        if (!text) return false;
        if (!isBlank(*text)) {
            texts.push_back(*text);
        } else if (const auto picture = document.renderPage(index, kPageRenderScale)) {
            const auto& progress = *input.progress;
            texts.push_back(
                backends_.textRecognizer.recognize(*picture, [&progress] { return progress.isCancelled(); }));
        }
        return true;
    });
    input.progress->throwIfCancelled();  // a recognition cut short found nothing
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) joined += (i ? "\n\n" : "") + texts[i];
    if (isBlank(joined)) return {ShelfActionResult::message(AppResources::localized("No text found"))};
    return {ShelfActionResult::text(joined)};
}

ShelfEngine::Results ShelfEngine::mergePDFs(const ShelfActionInput& input) {
    requireExistingFile(input);
    std::vector<std::filesystem::path> readable;
    int pages = 0;
    for (const auto& file : input.files) {
        const auto document = backends_.pdfs.open(file);
        if (!document || document->pageCount() < 1) continue;
        pages += document->pageCount();
        readable.push_back(file);
    }
    if (pages < 1) fail("No pages could be read");
    const auto& progress = *input.progress;
    ShelfOutputBatch outputs(backends_.shelfFolder);
    const auto destination = outputs.createFile("Merged.pdf");
    if (!destination || !backends_.pdfs.merge(readable, *destination, [&progress] { return progress.isCancelled(); })) {
        progress.throwIfCancelled();
        fail("Couldn't write the PDF");
    }
    return {ShelfActionResult::files(outputs.keep())};
}

ShelfEngine::Results ShelfEngine::splitPDFs(const ShelfActionInput& input) {
    requireExistingFile(input);
    ShelfOutputBatch outputs(backends_.shelfFolder);
    eachPage(backends_.pdfs, input, [&](const std::filesystem::path& file, PdfDocument& document, int index) {
        const auto name = ShelfActionSupport::outputName(nameOf(file), "p" + std::to_string(index + 1));
        const auto destination = outputs.createFile(name);
        if (destination && !document.writePage(index, *destination)) outputs.discard(*destination);
        return true;
    });
    auto written = outputs.keep();
    if (written.empty()) fail("No pages could be read");
    return {ShelfActionResult::files(std::move(written))};
}

ShelfEngine::Results ShelfEngine::compressPDFs(const ShelfActionInput& input) {
    requireExistingFile(input);
    const auto& progress = *input.progress;
    const auto cancelled = [&progress] { return progress.isCancelled(); };
    ShelfOutputBatch outputs(backends_.shelfFolder);
    for (const auto& file : input.files) {
        progress.throwIfCancelled();
        if (!backends_.pdfs.open(file)) continue;
        const auto destination = outputs.createFile(ShelfActionSupport::outputName(nameOf(file), "(compressed)"));
        if (destination && !backends_.pdfs.compress(file, *destination, cancelled)) outputs.discard(*destination);
    }
    progress.throwIfCancelled();
    auto written = outputs.keep();
    if (written.empty()) fail("Couldn't write the PDF");
    return {ShelfActionResult::files(std::move(written))};
}
