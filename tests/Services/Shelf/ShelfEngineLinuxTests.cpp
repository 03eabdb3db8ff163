// The shelf's engines over the real Linux backends, on files the tests make:
// what each action writes, where, and what a failure leaves behind.

#include "Services/Shelf/ShelfFileTools.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"
#include "tests/Services/Shelf/ShelfEngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace ShelfEngineLinuxTests {

namespace {

using namespace ShelfFixtures;
using ShelfEngineTesting::filesOf;
using ShelfFixtures::readFile;
using ShelfFixtures::TempFolder;
using ShelfFixtures::writeFile;
using S = ShelfRecipeStep;

std::vector<std::string> zipEntries(const fs::path& archive) {
    std::vector<std::string> entries;
    std::stringstream lines(runTool({"/usr/bin/unzip", "-Z1", archive.string()}).output);
    for (std::string line; std::getline(lines, line);) entries.push_back(line);
    std::sort(entries.begin(), entries.end());
    return entries;
}

class ShelfEngineLinuxTest : public ::testing::Test {
protected:
    ShelfActionInput input(std::vector<fs::path> paths) { return ShelfEngineTesting::inputWith(std::move(paths)); }
    template <typename Run>
    std::string failure(Run&& run) {
        return ShelfEngineTesting::failureOf(std::forward<Run>(run));
    }
    std::vector<std::string> shelf() const { return treeOf(shelfFolder.path()); }

    TempFolder files;
    TempFolder shelfFolder;
    VirtualMainQueue queue;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ShelfEngineTesting::LinuxEngineBackends real;
    VipsImageCodec& images = real.images;
    PopplerQpdfDocuments& pdfs = real.pdfs;
    ShelfEngine engine{real.with(queue, pasteboard, workspace, shelfFolder.path())};
};

TEST_F(ShelfEngineLinuxTest, ResizeKeepsLocationAndStripDropsIt) {
    const auto photo = files / "photo.jpg";
    writeSidewaysPhoto(photo, 4000, 3000);
    const auto resized = filesOf(engine.recipe(input({photo}), {S::resize(800)}, "(800 px)"));
    ASSERT_EQ(resized, std::vector<fs::path>{shelfFolder / "photo (800 px).jpg"});
    EXPECT_EQ(imageSize(resized[0]), std::make_pair(600, 800));
    auto tags = exifTags(resized[0], {"Orientation", "GPSLatitude"});
    EXPECT_TRUE(!tags.contains("Orientation") || tags["Orientation"] == "1");
    EXPECT_TRUE(tags.contains("GPSLatitude"));

    const auto stripped = filesOf(engine.recipe(input({photo}), {S::stripMetadata(), S::resize(400)}, "(clean)"));
    ASSERT_EQ(stripped.size(), 1u);
    EXPECT_EQ(exifTags(stripped[0], {"GPSLatitude"}).size(), 0u);

    writeFlatImage(files / "a.png", 30, 20, {1, 2, 3});
    writeFile(files / "notes.jpg", "a text named like a photo");
    auto mixed = input({files / "a.png", files / "notes.jpg", photo});
    EXPECT_EQ(filesOf(engine.recipe(mixed, {S::resize(100)}, "(small)")).size(), 2u);
    EXPECT_EQ(mixed.progress->completedUnitCount(), 2);
    EXPECT_EQ(mixed.progress->totalUnitCount(), 3);
}

TEST_F(ShelfEngineLinuxTest, TextOfSeveralPictures) {
    writeTextImage(files / "1.png", "Hello World");
    writeTextImage(files / "2.png", "");
    writeTextImage(files / "3.png", "Second line");
    const auto results = engine.ocrImages(input({files / "1.png", files / "2.png", files / "3.png"}));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], ShelfActionResult::text("Hello World\n\nSecond line"));
    ASSERT_TRUE(queue.runUntil([&] { return !pasteboard.writes.empty(); }, 5));
    EXPECT_EQ(pasteboard.writes.back().text, "Hello World\n\nSecond line");
}

TEST_F(ShelfEngineLinuxTest, CutOutOfACircleAndNoSubjectInGrey) {
    writeRaster(files / "ball.png", circleImage(300, 200, {170, 200, 230}, {200, 40, 30}));
    const auto cut = filesOf(engine.removeBackground(input({files / "ball.png"})));
    ASSERT_EQ(cut, std::vector<fs::path>{shelfFolder / "ball (cut out).png"});
    auto decoded = images.decode(cut[0], std::nullopt);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->bands, 4);
    EXPECT_EQ(decoded->pixel(150, 100)[3], 255);
    EXPECT_EQ(decoded->pixel(0, 0)[3], 0);
    EXPECT_EQ(decoded->pixel(299, 199)[3], 0);

    writeRaster(files / "grey.png", circleImage(300, 200, {128, 128, 128}, {128, 128, 128}));
    EXPECT_EQ(failure([&] { engine.removeBackground(input({files / "grey.png"})); }), "No subject found in the image");
    EXPECT_EQ(shelf(), std::vector<std::string>{"ball (cut out).png"});
}

TEST_F(ShelfEngineLinuxTest, PdfsMergedSplitReadAndCompressed) {
    writePdf(files / "A.pdf", numberedPages("A", 2));
    writePdf(files / "B.pdf", numberedPages("B", 3));
    writeFile(files / "notes.txt", "no PDF");
    const auto merged = filesOf(engine.mergePDFs(input({files / "A.pdf", files / "notes.txt", files / "B.pdf"})));
    ASSERT_EQ(merged, std::vector<fs::path>{shelfFolder / "Merged.pdf"});
    auto document = pdfs.open(merged[0]);
    ASSERT_TRUE(document);
    std::string order;
    for (int i = 0; i < document->pageCount(); ++i) order += document->pageText(i).value_or("?").substr(0, 2);
    EXPECT_EQ(order, "A1A2B1B2B3");
    EXPECT_EQ(filesOf(engine.mergePDFs(input({files / "A.pdf", files / "B.pdf"}))),
              std::vector<fs::path>{shelfFolder / "Merged 2.pdf"});

    writePdf(files / "Report.pdf", numberedPages("R", 12));
    auto split = input({files / "Report.pdf"});
    const auto pages = filesOf(engine.splitPDFs(split));
    ASSERT_EQ(pages.size(), 12u);
    EXPECT_EQ(pages[11], shelfFolder / "Report p12.pdf");
    EXPECT_EQ(split.progress->completedUnitCount(), 12);
    EXPECT_EQ(split.progress->totalUnitCount(), 12);

    writePdf(files / "Mixed.pdf", {{"Typed page"}, {"Scanned page", true}});
    const auto text = engine.pdfText(input({files / "Mixed.pdf"}));
    ASSERT_EQ(text.size(), 1u);
    const auto* result = std::get_if<ShelfActionResult::Text>(&text[0].value);
    ASSERT_TRUE(result);
    const auto split2 = result->text.find("\n\n");
    ASSERT_NE(split2, std::string::npos) << result->text;
    EXPECT_EQ(result->text.substr(0, result->text.find_first_of("\n")), "Typed page");
    EXPECT_EQ(result->text.substr(result->text.rfind("\n\n") + 2), "Scanned page");

    const auto compressed = filesOf(engine.compressPDFs(input({files / "Mixed.pdf"})));
    ASSERT_EQ(compressed, std::vector<fs::path>{shelfFolder / "Mixed (compressed).pdf"});
    EXPECT_EQ(runTool({"/usr/bin/qpdf", "--check", compressed[0].string()}).status, 0);
}

TEST_F(ShelfEngineLinuxTest, SoundOfClips) {
    writeClip(files / "Silent.mp4", {.seconds = 1, .width = 160, .height = 120, .sound = false});
    EXPECT_EQ(failure([&] { engine.exportMedia(input({files / "Silent.mp4"}), MediaExport::audioOnly, "m4a", ""); }),
              "This video has no sound");
    EXPECT_EQ(shelf(), std::vector<std::string>{});

    writeClip(files / "Clip.mp4", {.seconds = 1, .width = 160, .height = 120});
    const auto audio = filesOf(engine.exportMedia(input({files / "Clip.mp4"}), MediaExport::audioOnly, "m4a", ""));
    ASSERT_EQ(audio, std::vector<fs::path>{shelfFolder / "Clip.m4a"});
    EXPECT_EQ(probeStreams(audio[0])["streams"][0]["codec_name"], "aac");
}

TEST_F(ShelfEngineLinuxTest, ZipArchives) {
    writeFile(files / "Photos" / "a.jpg", "a");
    writeFile(files / "Photos" / "inner" / "b.jpg", "b");
    writeFile(files / "Report.pdf", "pdf");
    const auto both = ShelfFileTools::zip({files / "Photos", files / "Report.pdf"}, shelfFolder.path());
    ASSERT_EQ(both, std::vector<fs::path>{shelfFolder / "Archive.zip"});
    EXPECT_EQ(zipEntries(both[0]), (std::vector<std::string>{"Photos/", "Photos/a.jpg", "Photos/inner/",
                                                             "Photos/inner/b.jpg", "Report.pdf"}));
    EXPECT_EQ(ShelfFileTools::zip({files / "Photos"}, shelfFolder.path()),
              std::vector<fs::path>{shelfFolder / "Photos.zip"});

    writeFile(files / "one" / "notes.txt", "1");
    writeFile(files / "two" / "notes.txt", "2");
    const auto named =
        ShelfFileTools::zip({files / "one" / "notes.txt", files / "two" / "notes.txt"}, shelfFolder.path());
    ASSERT_EQ(named, std::vector<fs::path>{shelfFolder / "Archive 2.zip"});
    EXPECT_EQ(zipEntries(named[0]), (std::vector<std::string>{"notes 2.txt", "notes.txt"}));
}

TEST_F(ShelfEngineLinuxTest, NamesThatLookLikeOptionsOrStandardInputRoundTrip) {
    // zip reads "-" as standard input and "-T…" as an option, even after "--".
    const std::map<std::string, std::string> contents{
        {"-", "a dash"}, {"-T.txt", "not an option"}, {"-@", "not a name list"}, {"--", "two dashes"}};
    std::vector<fs::path> items;
    for (const auto& [name, text] : contents) {
        writeFile(files / "in" / name, text);
        items.push_back(files / "in" / name);
    }
    const auto archive = ShelfFileTools::zip(items, shelfFolder.path());
    ASSERT_EQ(archive, std::vector<fs::path>{shelfFolder / "Archive.zip"});
    const auto folders = filesOf(engine.unzip(input(archive)));
    ASSERT_EQ(folders, std::vector<fs::path>{shelfFolder / "Archive"});
    std::map<std::string, std::string> extracted;
    for (const auto& name : treeOf(folders[0])) extracted[name] = readFile(folders[0] / name);
    EXPECT_EQ(extracted, contents);
}

TEST_F(ShelfEngineLinuxTest, ZipEntryCountReadsOnlyCompleteArchives) {
    for (int i = 0; i < 3; ++i) writeFile(files / "in" / ("f" + std::to_string(i)), std::string(5000, 'a' + i));
    ASSERT_EQ(runTool({"/usr/bin/zip", "-q", "-r", (files / "a.zip").string(), "in"}, files.path(), {}).status, 0);
    const std::string whole = readFile(files / "a.zip");
    EXPECT_EQ(ShelfFileTools::zipEntryCount(files / "a.zip"), 4) << "a folder and three files";

    // A comment after the end record: its length closes the record.
    writeFile(files / "commented.zip", whole.substr(0, whole.size() - 2) + std::string("\x05\x00", 2) + "hello");
    EXPECT_EQ(ShelfFileTools::zipEntryCount(files / "commented.zip"), 4);
    for (const std::size_t cut : {std::size_t{1}, std::size_t{22}, whole.size() / 2, whole.size() - 1}) {
        writeFile(files / "cut.zip", whole.substr(0, whole.size() - cut));
        EXPECT_EQ(ShelfFileTools::zipEntryCount(files / "cut.zip"), std::nullopt) << "cut by " << cut;
    }
    writeFile(files / "empty.zip", "");
    EXPECT_EQ(ShelfFileTools::zipEntryCount(files / "empty.zip"), std::nullopt);

    // Zip64: the counts live in the zip64 end record the locator points to.
    ASSERT_EQ(runTool({"/usr/bin/zip", "-q", "-r", "-fz", (files / "z64.zip").string(), "in"}, files.path(), {}).status,
              0);
    EXPECT_EQ(ShelfFileTools::zipEntryCount(files / "z64.zip"), 4);
}

TEST_F(ShelfEngineLinuxTest, AFailedZipLeavesNoTemporaryFolderAndNoArchive) {
    // A private temporary directory, so other tests' folders do not count.
    TempFolder temporary;
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    const auto made = ShelfFileTools::zip({files / "missing.txt"}, shelfFolder.path());
    writeFile(files / "ok.txt", "ok");
    // zip leaves out a name it cannot find and still exits with 0.
    const auto incomplete = ShelfFileTools::zip({files / "ok.txt", files / "missing.txt"}, shelfFolder.path());
    const auto good = ShelfFileTools::zip({files / "ok.txt"}, shelfFolder.path());
    previous ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
    EXPECT_EQ(made, std::vector<fs::path>{});
    EXPECT_EQ(incomplete, std::vector<fs::path>{});
    EXPECT_EQ(good, std::vector<fs::path>{shelfFolder / "ok.zip"});
    EXPECT_EQ(treeOf(temporary.path()), std::vector<std::string>{});
    EXPECT_EQ(shelf(), std::vector<std::string>{"ok.zip"});
}

TEST_F(ShelfEngineLinuxTest, UnzipOnlyZipAndNothingOutside) {
    writeZip(files / "Photos.zip", {{"a.txt", "alpha"},
                                    {"../escaped.txt", "no"},
                                    {"link", "", files.path().string()},
                                    {"link/through.txt", "no"}});
    fs::create_directories(shelfFolder / "Photos");
    const auto folders = filesOf(engine.unzip(input({files / "Photos.zip"})));
    ASSERT_EQ(folders, std::vector<fs::path>{shelfFolder / "Photos 2"});
    EXPECT_EQ(readFile(folders[0] / "a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(shelfFolder / "escaped.txt"));
    EXPECT_FALSE(fs::exists(files / "through.txt"));

    writeFile(files / "src" / "x.txt", "x");
    ASSERT_EQ(
        runTool({"/bin/tar", "-czf", (files / "x.tar.gz").string(), "-C", (files / "src").string(), "x.txt"}).status,
        0);
    EXPECT_EQ(failure([&] { engine.unzip(input({files / "x.tar.gz"})); }), "Couldn't unzip (only .zip is supported)");
    EXPECT_FALSE(fs::exists(shelfFolder / "x.tar"));
}

// Bytes that do not compress: what is written of them is as large as they are.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 2463534242u;
    for (auto& byte : bytes) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

// A disk that fills up: writes past a file-size limit fail as they do on a
// full disk (ffmpeg, which exits 0 then, sees the failure through a wrapper
// that keeps the limit's signal from ending it). Every writing action must
// report the failure and leave nothing in the shelf's folder.
TEST_F(ShelfEngineLinuxTest, AFullDiskFailsEveryWritingActionAndLeavesNothing) {
    const auto ffmpeg = FileSizeLimit::ignoringFileSizeSignal(files.path(), "/usr/bin/ffmpeg");
    FfmpegMediaTranscoder media(ffmpeg);
    auto backends = real.with(queue, pasteboard, workspace, shelfFolder.path());
    ShelfEngine::Backends withMedia{backends.queue,          backends.pasteboard, backends.workspace, backends.images,
                                    backends.textRecognizer, backends.subjects,   backends.pdfs,      media,
                                    backends.archives,       backends.shelfFolder};
    ShelfEngine full(withMedia);

    RasterImage grain{200, 200, 3, {}};
    const auto grainBytes = noise(200 * 200 * 3);
    grain.pixels.assign(grainBytes.begin(), grainBytes.end());
    writeRaster(files / "grain.png", grain);
    writeFile(files / "data.bin", noise(64 << 10));
    writePdf(files / "A.pdf", numberedPages("A", 2));
    writePdf(files / "B.pdf", numberedPages("B", 3));
    writeZip(files / "Data.zip", {{"data.bin", noise(64 << 10)}});
    writeClip(files / "Clip.mp4", {.seconds = 1});

    struct Row {
        std::string action;
        rlim_t limit;
        std::function<void()> run;
        std::string failure;
    };
    const std::vector<Row> rows{
        {"convert.png", 16 << 10,
         [&] { full.recipe(input({files / "grain.png"}), {S::convert("png", std::nullopt)}, ""); },
         "Couldn't write the image"},
        {"annotate", 16 << 10, [&] { full.annotate(input({files / "data.bin"})); },
         "Couldn't copy \u201cdata.bin\u201d"},
        {"rename", 16 << 10,
         [&] { full.renamedCopies(ShelfEngineTesting::inputWith({files / "data.bin"}, "{name} {n}")); },
         "Couldn't copy \u201cdata.bin\u201d"},
        {"pdf.merge", 512,
         [&] {
             full.mergePDFs(input({files / "A.pdf", files / "B.pdf"}));
         },
         "Couldn't write the PDF"},
        {"pdf.split", 512, [&] { full.splitPDFs(input({files / "B.pdf"})); }, "No pages could be read"},
        {"pdf.compress", 512, [&] { full.compressPDFs(input({files / "B.pdf"})); }, "Couldn't write the PDF"},
        {"unzip", 16 << 10, [&] { full.unzip(input({files / "Data.zip"})); },
         "Couldn't unzip (only .zip is supported)"},
        {"zip", 16 << 10,
         [&] {
             if (ShelfFileTools::zip({files / "data.bin"}, shelfFolder.path()).empty())
                 throw ShelfActionError("Couldn't create the archive");
         },
         "Couldn't create the archive"},
        {"video.compress", 4 << 10,
         [&] { full.exportMedia(input({files / "Clip.mp4"}), MediaExport::compressedVideo, "mov", "(compressed)"); },
         "Export failed"},
        {"video.audio", 4 << 10,
         [&] { full.exportMedia(input({files / "Clip.mp4"}), MediaExport::audioOnly, "m4a", ""); }, "Export failed"},
        {"video.gif", 4 << 10, [&] { full.makeGIF(input({files / "Clip.mp4"})); }, "Couldn't make a GIF"},
    };
    for (const auto& row : rows) {
        std::string failed;
        {
            FileSizeLimit limit(row.limit);
            failed = failure(row.run);
        }
        EXPECT_EQ(failed, row.failure) << row.action;
        EXPECT_EQ(shelf(), std::vector<std::string>{}) << row.action;
    }
}

TEST_F(ShelfEngineLinuxTest, FolderSizeIsWhatFindCounts) {
    const auto folder = files / "Data";
    writeFile(folder / "a.bin", std::string(10000, 'a'));
    writeFile(folder / "b.txt", "b");
    writeFile(folder / "deep" / "c.bin", std::string(70000, 'c'));
    writeFile(folder / ".hidden", "h");
    fs::create_symlink(folder / "a.bin", folder / "link");
    const auto size = ShelfFileTools::folderSize(folder);
    std::stringstream blocks(runTool({"/usr/bin/find", folder.string(), "-type", "f", "-printf", "%b\\n"}).output);
    std::int64_t expected = 0, count = 0;
    for (std::int64_t b; blocks >> b;) expected += b * 512, ++count;
    EXPECT_EQ(size.bytes, expected);
    EXPECT_EQ(size.files, count);
    EXPECT_EQ(size.files, 4);

    for (int i = 0; i < 600; ++i) writeFile(folder / "many" / std::to_string(i), "");
    const auto stopped = ShelfFileTools::folderSize(folder, [] { return true; });
    EXPECT_LT(stopped.files, 600) << "a cancelled count stops early";
}

}  // namespace

}  // namespace ShelfEngineLinuxTests
