// The shelf's engines against Fakes: naming and placing outputs, progress,
// cancelling, the user-facing failures, nothing left behind by a failed
// run, and the clipboard and desktop reached on the main queue.

#include "tests/Services/Shelf/ShelfEngineTestSupport.h"

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace ShelfEngineTests {

namespace {

using namespace ShelfTesting;
using namespace ShelfEngineTesting;
using S = ShelfRecipeStep;
using Results = ShelfEngine::Results;

RasterImage picture(int width, int height) {
    return RasterImage{width, height, 3, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 3, 90)};
}

class ShelfEngineTest : public ::testing::Test {
protected:
    ShelfActionInput input(std::vector<fs::path> paths, std::optional<std::string> parameter = std::nullopt) {
        return inputWith(std::move(paths), std::move(parameter));
    }
    // A file in the test's folder that the fake codec reads as a picture.
    fs::path image(const std::string& name, int width = 40, int height = 30) {
        const auto path = writeFile(files / name, "picture");
        images.setImage(path, picture(width, height));
        return path;
    }
    template <typename Run>
    std::string failure(Run&& run) {
        return failureOf(std::forward<Run>(run));
    }
    std::vector<std::string> shelf() const { return names(shelfFolder.path()); }

    TempFolder files;
    TempFolder shelfFolder;
    VirtualMainQueue queue;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeEngineBackends fakes;
    FakeImageCodec& images = fakes.images;
    FakeTextRecognizer& recognizer = fakes.recognizer;
    FakeSubjectMasker& subjects = fakes.subjects;
    FakePdfDocuments& pdfs = fakes.pdfs;
    FakeMediaTranscoder& media = fakes.media;
    FakeArchiveExtractor& archives = fakes.archives;
    ShelfEngine engine{fakes.with(queue, pasteboard, workspace, shelfFolder.path())};
};

TEST_F(ShelfEngineTest, RecipeOutputsAreNamedByCaller) {
    struct Case {
        const char* source;
        std::vector<S> steps;
        const char* suffix;
        const char* expected;
        const char* plan;
    };
    const Case cases[] = {
        {"Photo.heic", {S::convert("jpeg", 0.6)}, "(compressed)", "Photo (compressed).jpg", "jpeg q60 keep"},
        {"Photo.heic", {S::resize(800)}, "(800 px)", "Photo (800 px).heic", "heic 800 keep"},
        {"Photo.heic", {S::convert("png", std::nullopt)}, "", "Photo.png", "png keep"},
        {"Photo.heic", {S::stripMetadata()}, "(clean)", "Photo (clean).heic", "heic strip"},
        {"Photo.heic", ShelfRecipe::defaults()[0].steps, "(Web image)", "Photo (Web image).jpg", "jpeg 1600 q80 strip"},
        {"photo.jpeg", {S::resize(800)}, "(800 px)", "photo (800 px).jpg", "jpeg 800 keep"},
        {"Scan.tif", {S::stripMetadata()}, "(clean)", "Scan (clean).tiff", "tiff strip"},
        {"Anim.gif", {}, "(x)", "Anim (x).jpg", "jpeg keep"},
        {"Shot.png", {S::convert("PNG", 0.5)}, "", "Shot 2.png", "png q50 keep"},  // Shot.png is taken
    };
    writeFile(shelfFolder / "Shot.png");
    for (const auto& c : cases) {
        const auto results = engine.recipe(input({image(c.source)}), c.steps, c.suffix);
        const auto outputs = filesOf(results);
        ASSERT_EQ(outputs.size(), 1u) << c.source;
        EXPECT_EQ(outputs[0], shelfFolder / c.expected);
        EXPECT_EQ(readFile(outputs[0]), c.plan) << c.expected;
    }
}

TEST_F(ShelfEngineTest, RecipeSkipsWhatIsNoPictureAndCountsProgress) {
    const auto a = image("a.png"), b = image("b.png");
    const auto text = writeFile(files / "notes.jpg", "text named like a picture");
    auto in = input({a, text, b});
    const auto outputs = filesOf(engine.recipe(in, {S::resize(10)}, "(small)"));
    EXPECT_EQ(namesOf(outputs), (std::vector<std::string>{"a (small).png", "b (small).png"}));
    EXPECT_EQ(in.progress->totalUnitCount(), 3);
    EXPECT_EQ(in.progress->completedUnitCount(), 2);
    EXPECT_EQ(shelf(), (std::vector<std::string>{"a (small).png", "b (small).png"}));
}

TEST_F(ShelfEngineTest, FailedRunsLeaveNothingBehind) {
    const auto a = image("a.png"), b = image("b.png");
    const auto text = writeFile(files / "notes.jpg", "text");
    images.setWritesBeforeFailing(1);
    EXPECT_EQ(failure([&] { engine.recipe(input({a, b}), {}, "(x)"); }), "Couldn't write the image");
    images.setWritesBeforeFailing(-1);
    EXPECT_EQ(failure([&] { engine.recipe(input({text}), {}, "(x)"); }), "No images could be read");
    EXPECT_EQ(failure([&] { engine.recipe(input({files / "gone.png"}), {}, "(x)"); }),
              "None of the files could be found");
    EXPECT_EQ(failure([&] { engine.recipe(input({}), {}, "(x)"); }), "None of the files could be found");
    auto cancelled = input({a, b});
    cancelled.progress->cancel();
    EXPECT_EQ(failure([&] { engine.recipe(cancelled, {}, "(x)"); }), "Cancelled");
    EXPECT_EQ(shelf(), std::vector<std::string>{});
}

TEST_F(ShelfEngineTest, CopyAsPngPutsTheFirstPictureOnTheClipboard) {
    const auto first = image("first.png", 4, 3), second = image("second.png", 5, 5);
    const auto results = engine.copyAsPNG(input({first, second}));
    EXPECT_EQ(results, Results{ShelfActionResult::message("Copied as PNG")});
    ASSERT_TRUE(queue.runUntil([&] { return !pasteboard.writes.empty(); }, 5));
    ASSERT_TRUE(pasteboard.writes.back().png);
    const std::string bytes(pasteboard.writes.back().png->begin(), pasteboard.writes.back().png->end());
    EXPECT_EQ(bytes, "PNG 4x3");

    const auto text = writeFile(files / "notes.png", "text");
    EXPECT_EQ(failure([&] { engine.copyAsPNG(input({text, first})); }), "No images could be read");
    queue.runDue();
    EXPECT_EQ(pasteboard.writes.size(), 1u);
}

TEST_F(ShelfEngineTest, MarkUpCopiesOpenInTheDefaultApplication) {
    const auto photo = writeFile(files / "Photo.jpeg", "original");
    writeFile(shelfFolder / "Photo (markup).jpeg", "earlier");
    const auto copies = filesOf(engine.annotate(input({photo})));
    ASSERT_EQ(copies, std::vector<fs::path>{shelfFolder / "Photo (markup) 2.jpeg"});
    EXPECT_EQ(readFile(copies[0]), "original");
    EXPECT_EQ(readFile(photo), "original");
    ASSERT_TRUE(queue.runUntil([&] { return !workspace.openedFiles.empty(); }, 5));
    EXPECT_EQ(workspace.openedFiles, copies);
}

TEST_F(ShelfEngineTest, TextOfEveryPictureGoesToTheClipboardAndTheShelf) {
    recognizer.setText(10, 10, "Hello World");
    recognizer.setText(20, 20, "");
    recognizer.setText(30, 30, "Second line");
    auto in = input(
        {image("a.png", 10, 10), image("blank.png", 20, 20), writeFile(files / "notes.txt"), image("c.png", 30, 30)});
    const auto results = engine.ocrImages(in);
    EXPECT_EQ(results, (Results{ShelfActionResult::text("Hello World\n\nSecond line"),
                                ShelfActionResult::message("Text copied and added to the shelf")}));
    EXPECT_EQ(in.progress->completedUnitCount(), 4);
    ASSERT_TRUE(queue.runUntil([&] { return !pasteboard.writes.empty(); }, 5));
    EXPECT_EQ(pasteboard.writes.back().text, "Hello World\n\nSecond line");

    EXPECT_EQ(engine.ocrImages(input({image("blank2.png", 20, 20)})),
              Results{ShelfActionResult::message("No text found")});
    queue.runDue();
    EXPECT_EQ(pasteboard.writes.size(), 1u);
}

TEST_F(ShelfEngineTest, CutOutsAndTheTwoKindsOfNoSubject) {
    const auto a = image("Photo.jpeg"), b = image("Other.png");
    const auto cutOuts = filesOf(engine.removeBackground(input({a, writeFile(files / "notes.txt"), b})));
    EXPECT_EQ(namesOf(cutOuts), (std::vector<std::string>{"Photo (cut out).png", "Other (cut out).png"}));
    EXPECT_EQ(readFile(cutOuts[0]), "PNG 40x30");

    EXPECT_EQ(engine.removeBackground(input({writeFile(files / "notes.txt")})),
              Results{ShelfActionResult::message("No subject found")});
    subjects.setFindsSubject(false);
    fs::remove_all(shelfFolder.path());
    EXPECT_EQ(failure([&] { engine.removeBackground(input({a, b})); }), "No subject found in the image");
    EXPECT_EQ(shelf(), std::vector<std::string>{});
}

TEST_F(ShelfEngineTest, PdfTextRecognisesPagesWithoutTextLayer) {
    const auto scan = writeFile(files / "scan.pdf");
    pdfs.setPages(scan, {{"Typed page\n", std::nullopt}, {" \n", picture(1224, 1584)}, {"", std::nullopt}});
    recognizer.setText(1224, 1584, "Scanned page");
    auto in = input({scan, writeFile(files / "notes.txt")});
    EXPECT_EQ(engine.pdfText(in), Results{ShelfActionResult::text("Typed page\n\n\nScanned page")});
    EXPECT_EQ(pdfs.renderScales(), (std::vector<double>{2.0, 2.0}));
    EXPECT_EQ(in.progress->totalUnitCount(), 3);
    EXPECT_EQ(in.progress->completedUnitCount(), 3);  // the last page renders to nothing, and counts

    const auto blank = writeFile(files / "blank.pdf");
    pdfs.setPages(blank, {{"", std::nullopt}});
    EXPECT_EQ(engine.pdfText(input({blank})), Results{ShelfActionResult::message("No text found")});
}

TEST_F(ShelfEngineTest, MergeSplitAndCompress) {
    const auto a = writeFile(files / "A.pdf"), b = writeFile(files / "B.pdf");
    pdfs.setPages(a, {{"A1"}, {"A2"}});
    pdfs.setPages(b, {{"B1"}, {"B2"}, {"B3"}});
    const auto text = writeFile(files / "notes.txt");

    const auto merged = filesOf(engine.mergePDFs(input({a, text, b})));
    ASSERT_EQ(merged, std::vector<fs::path>{shelfFolder / "Merged.pdf"});
    EXPECT_EQ(readFile(merged[0]), "A1\nA2\nB1\nB2\nB3\n");
    EXPECT_EQ(namesOf(filesOf(engine.mergePDFs(input({a, b})))), std::vector<std::string>{"Merged 2.pdf"});
    EXPECT_EQ(failure([&] { engine.mergePDFs(input({text})); }), "No pages could be read");

    const auto report = writeFile(files / "Report.pdf");
    std::vector<FakePdfDocuments::Page> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back({"page " + std::to_string(i)});
    pdfs.setPages(report, twelve);
    auto in = input({report});
    const auto pages = filesOf(engine.splitPDFs(in));
    ASSERT_EQ(pages.size(), 12u);
    EXPECT_EQ(pages.front().filename(), "Report p1.pdf");
    EXPECT_EQ(pages.back().filename(), "Report p12.pdf");
    EXPECT_EQ(readFile(pages[6]), "page 7\n");
    EXPECT_EQ(in.progress->completedUnitCount(), 12);
    EXPECT_EQ(in.progress->totalUnitCount(), 12);

    EXPECT_EQ(namesOf(filesOf(engine.compressPDFs(input({report, text})))),
              std::vector<std::string>{"Report (compressed).pdf"});
    pdfs.setWriteFails(true);
    const auto before = shelf();
    EXPECT_EQ(failure([&] { engine.compressPDFs(input({report})); }), "Couldn't write the PDF");
    EXPECT_EQ(failure([&] { engine.splitPDFs(input({report})); }), "No pages could be read");
    EXPECT_EQ(failure([&] { engine.mergePDFs(input({a, b})); }), "Couldn't write the PDF");
    EXPECT_EQ(shelf(), before);
}

TEST_F(ShelfEngineTest, ExportsReportProgressPerFile) {
    const auto one = writeFile(files / "One.mov"), two = writeFile(files / "Two.mov");
    media.setInfo(one, {10, true, true});
    media.setInfo(two, {20, true, true});
    auto in = input({one, two});
    media.setProgressSteps({{5, 0}, {10, 0}});
    const auto outputs = filesOf(engine.exportMedia(in, MediaExport::compressedVideo, "mov", "(compressed)"));
    EXPECT_EQ(namesOf(outputs), (std::vector<std::string>{"One (compressed).mov", "Two (compressed).mov"}));
    EXPECT_EQ(in.progress->totalUnitCount(), 200);
    EXPECT_EQ(in.progress->completedUnitCount(), 200);
    ASSERT_EQ(media.requests().size(), 2u);
    EXPECT_EQ(media.requests()[1].duration, 20);

    const auto audio = filesOf(engine.exportMedia(input({one}), MediaExport::audioOnly, "m4a", ""));
    EXPECT_EQ(namesOf(audio), std::vector<std::string>{"One.m4a"});
}

TEST_F(ShelfEngineTest, FailedOrCancelledExportsLeaveNoFile) {
    const auto clip = writeFile(files / "Clip.mov"), silent = writeFile(files / "Silent.mov");
    media.setInfo(clip, {3, true, true});
    media.setInfo(silent, {3, true, false});
    EXPECT_EQ(failure([&] { engine.exportMedia(input({silent}), MediaExport::audioOnly, "m4a", ""); }),
              "This video has no sound");
    EXPECT_EQ(
        failure([&] { engine.exportMedia(input({writeFile(files / "x.mov")}), MediaExport::audioOnly, "m4a", ""); }),
        "This file can't be converted");

    media.setOutcome(MediaTranscoder::Outcome::failed);
    EXPECT_EQ(failure([&] { engine.exportMedia(input({clip}), MediaExport::compressedVideo, "mov", "(c)"); }),
              "Export failed");
    media.setOutcome(MediaTranscoder::Outcome::done);
    // Cancelled while the second export runs: the first one's output goes too.
    auto in = input({clip, clip});
    media.setProgressSteps({{1, 0}, {2, 0}});
    int started = 0;
    media.setOnStart([&](const MediaRequest&) {
        if (++started == 2) in.progress->cancel();
    });
    EXPECT_EQ(failure([&] { engine.exportMedia(in, MediaExport::compressedVideo, "mov", "(c)"); }), "Cancelled");
    EXPECT_EQ(started, 2);
    EXPECT_EQ(shelf(), std::vector<std::string>{});
}

TEST_F(ShelfEngineTest, GifsOfTheFirstEightSeconds) {
    const auto shortClip = writeFile(files / "Short.mov"), longClip = writeFile(files / "Long.mov");
    const auto still = writeFile(files / "Still.mov");
    media.setInfo(shortClip, {3, true, false});
    media.setInfo(longClip, {20, true, true});
    media.setInfo(still, {0, true, false});
    auto in = input({shortClip, still, longClip});
    const auto gifs = filesOf(engine.makeGIF(in));
    EXPECT_EQ(namesOf(gifs), (std::vector<std::string>{"Short.gif", "Long.gif"}));
    const auto requests = media.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].gifFrames, 30);
    EXPECT_EQ(requests[1].gifFrames, 80);
    EXPECT_EQ(in.progress->totalUnitCount(), 110);
    EXPECT_EQ(in.progress->completedUnitCount(), 110);
    EXPECT_EQ(failure([&] { engine.makeGIF(input({still})); }), "Couldn't make a GIF");
}

TEST_F(ShelfEngineTest, UnzipIntoFoldersOfTheirOwn) {
    const auto photos = writeFile(files / "Photos.zip"), broken = writeFile(files / "broken.zip");
    const auto full = writeFile(files / "Big.zip");
    archives.setArchive(photos, {{"a.txt", "alpha"}});
    archives.setArchive(broken, {{"part.txt", "half"}}, ArchiveExtractor::Outcome::failed);
    archives.setArchive(full, {{"part.txt", "half"}}, ArchiveExtractor::Outcome::lowDiskSpace);
    fs::create_directories(shelfFolder / "Photos");

    const auto folders = filesOf(engine.unzip(input({broken, photos})));
    ASSERT_EQ(folders, std::vector<fs::path>{shelfFolder / "Photos 2"});
    EXPECT_EQ(readFile(folders[0] / "a.txt"), "alpha");
    EXPECT_EQ(shelf(), (std::vector<std::string>{"Photos", "Photos 2"}));

    EXPECT_EQ(failure([&] {
                  engine.unzip(input({broken, writeFile(files / "x.tar.gz")}));
              }),
              "Couldn't unzip (only .zip is supported)");
    EXPECT_EQ(failure([&] { engine.unzip(input({photos, full})); }), "Not enough free disk space to unzip");
    EXPECT_EQ(shelf(), (std::vector<std::string>{"Photos", "Photos 2"}));
}

TEST_F(ShelfEngineTest, RenamedCopiesUseOneDateAndLeaveTheOriginals) {
    const auto a = writeFile(files / "a.jpg", "A"), b = writeFile(files / "b.jpg", "B"),
               c = writeFile(files / "c.jpg", "C");
    const auto copies = filesOf(engine.renamedCopies(input({a, b, c}, "Trip {n}")));
    EXPECT_EQ(namesOf(copies), (std::vector<std::string>{"Trip 1.jpg", "Trip 2.jpg", "Trip 3.jpg"}));
    EXPECT_EQ(readFile(copies[1]), "B");
    EXPECT_EQ(names(files.path()), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));

    // The queue's clock: 2026-01-01 00:00 UTC, a day either side in local time.
    const auto dated = filesOf(engine.renamedCopies(input({a}, "{date}")));
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_TRUE(dated[0].filename() == "2026-01-01.jpg" || dated[0].filename() == "2025-12-31.jpg") << dated[0];

    EXPECT_EQ(failure([&] { engine.renamedCopies(input({a}, "")); }), "Cancelled");
    EXPECT_EQ(failure([&] { engine.renamedCopies(input({a})); }), "Cancelled");
}

TEST_F(ShelfEngineTest, SizeSummaryCountsRegularFiles) {
    const auto folder = files / "Folder";
    writeFile(folder / "a.txt", std::string(5000, 'a'));
    writeFile(folder / "b.txt", "b");
    writeFile(folder / "inner" / "c.txt", "c");
    fs::create_directories(folder / "empty");
    fs::create_symlink(folder / "a.txt", folder / "link.txt");
    const auto single = files / "Single";
    writeFile(single / "only.txt", "o");
    const auto results = engine.sizeSummary(input({folder, single}));
    ASSERT_EQ(results.size(), 1u);
    const auto* message = std::get_if<ShelfActionResult::Message>(&results[0].value);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->text.starts_with("Folder: ")) << message->text;
    EXPECT_NE(message->text.find(" \u00b7 3 files\nSingle: "), std::string::npos) << message->text;
    EXPECT_TRUE(message->text.ends_with(" \u00b7 1 file")) << message->text;
}

}  // namespace

}  // namespace ShelfEngineTests
