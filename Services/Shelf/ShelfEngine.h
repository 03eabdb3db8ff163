#pragma once

// The work behind the shelf's file actions. Every engine takes the action's
// input and returns its results, and follows the same conventions:
//
// - It runs on the job's worker thread and may block; it reads `files`,
//   `progress` and (for renamed copies) `parameter`, never `texts` or `links`.
// - Input files are only read. Every product is a new file in the shelf's
//   folder, created exclusively under a free name (ShelfOutputBatch); when the
//   run fails or is cancelled, what it wrote so far is removed again.
// - A user-facing failure throws ShelfActionError with a localised message
//   (a file-system failure names the file; its detail goes to the log); a
//   cancelled job throws ShelfActionCancelled, noticed between files or pages
//   and inside every long step: a running child program (ffmpeg, ffprobe,
//   zip; its process group is stopped), an extraction, a copy, a PDF being
//   written, an image being converted and a text recognition.
// - What a tool or library wrote is checked, not only its exit status: a
//   full disk fails the action and leaves no partial file.
// - Input with no existing file fails with "None of the files could be found".
// - The clipboard and the desktop are reached on the main queue; those
//   calls are posted and not waited for, so they happen before the main
//   thread handles the results.

#include "Services/Shelf/ShelfActionInput.h"
#include "Services/Shelf/ShelfActionResult.h"

#include "Platform/ArchiveExtractor.h"
#include "Platform/ImageCodec.h"
#include "Platform/MainQueue.h"
#include "Platform/MediaTranscoder.h"
#include "Platform/Pasteboard.h"
#include "Platform/PdfDocuments.h"
#include "Platform/SubjectMasker.h"
#include "Platform/TextRecognizer.h"
#include "Platform/Workspace.h"

#include "IslandCore/Shelf/ShelfRecipeStep.h"

#include <filesystem>
#include <string_view>
#include <vector>

class ShelfEngine {
public:
    using Results = std::vector<ShelfActionResult>;

    struct Backends {
        MainQueue& queue;
        Pasteboard& pasteboard;
        Workspace& workspace;
        ImageCodec& images;
        TextRecognizer& textRecognizer;
        SubjectMasker& subjects;
        PdfDocuments& pdfs;
        MediaTranscoder& media;
        ArchiveExtractor& archives;
        // The folder "Shelf" of the support folder: where every output goes.
        std::filesystem::path shelfFolder;
    };

    // Pages without a text layer are read at twice their size (144 dpi).
    static constexpr double kPageRenderScale = 2.0;

    explicit ShelfEngine(Backends backends);

    const std::filesystem::path& shelfFolder() const { return backends_.shelfFolder; }

    // ---- images
    // The steps folded into one decode and one encode per readable image;
    // outputs named "<name> <suffix>.<extension of the output format>".
    Results recipe(const ShelfActionInput& input, const std::vector<ShelfRecipeStep>& steps, std::string_view suffix);
    // The first file's image on the clipboard as PNG.
    Results copyAsPNG(const ShelfActionInput& input);
    // "<name> (markup).<ext>" copies, opened in the default application.
    Results annotate(const ShelfActionInput& input);
    // The text of every image, on the clipboard and as a shelf text.
    Results ocrImages(const ShelfActionInput& input);
    // Each image's subject on a transparent background: "<name> (cut out).png".
    Results removeBackground(const ShelfActionInput& input);

    // ---- PDF
    Results pdfText(const ShelfActionInput& input);
    Results mergePDFs(const ShelfActionInput& input);
    Results splitPDFs(const ShelfActionInput& input);
    Results compressPDFs(const ShelfActionInput& input);

    // ---- video and audio
    // A re-encoded copy of each file: "<name> <suffix>.<extension>".
    Results exportMedia(const ShelfActionInput& input, MediaExport kind, std::string_view extension,
                        std::string_view suffix);
    Results makeGIF(const ShelfActionInput& input);

    // ---- folders and archives
    // "<name>: <size on disk> · <n> files" per folder, as a message.
    Results sizeSummary(const ShelfActionInput& input);
    // Each ZIP archive into a folder of its own.
    Results unzip(const ShelfActionInput& input);
    // Copies named by the pattern in `parameter`.
    Results renamedCopies(const ShelfActionInput& input);

    // ---- texts: the clipboard alone
    void copyToClipboard(const std::string& text);

private:
    // Replaces the clipboard's contents on the main queue.
    void putOnClipboard(PasteboardContents contents);

    Backends backends_;
};
