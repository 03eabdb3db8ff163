// Every action of the table, and one recipe, run end to end: items on the
// shelf, ShelfService::run with the real catalogue and the real Linux
// engines, the results back on the shelf, and undo removing the outputs.
// Fixtures are made by the tests (vips, cairo, ffmpeg, zip).

#include "Services/Shelf/ShelfActionRegistry.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"
#include "tests/Services/Shelf/ShelfEngineTestSupport.h"

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace ShelfActionsEndToEndTests {

namespace {

using ShelfTesting::ShelfFixture;
namespace fs = std::filesystem;
namespace fx = ShelfFixtures;

// A shelf service whose catalogue is the real one over these engines.
template <class Engines>
struct ShelfOver {
    ShelfOver() {
        fixture.fileTypes.types.insert({{"gz", "application/gzip"}, {"m4a", "audio/mp4"}, {"gif", "image/gif"}});
        service = ShelfEngineTesting::serviceWith(fixture, registry);
    }
    ~ShelfOver() {
        if (service) service->waitForBackgroundWork();
    }

    // Runs the action with this id on the items and waits for its job to end.
    void run(const std::string& id, const std::vector<ShelfItem>& items) {
        const auto actions = service->applicableActions(items);
        const auto found = std::find_if(actions.begin(), actions.end(), [&](const auto& a) { return a.id == id; });
        ASSERT_NE(found, actions.end()) << id << " does not apply";
        service->run(*found, items);
        ASSERT_TRUE(fixture.queue.runUntil([&] { return service->jobs().value().empty(); }, 120)) << id;
        fixture.queue.runDue();
    }
    // A file item for a file the test made, on the shelf.
    ShelfItem onShelf(const fs::path& path) {
        auto item = service->fileItem(path);
        service->add({item});
        return item;
    }
    // New items go to the front of the shelf.
    std::vector<ShelfItem> added(size_t before) const {
        const auto& items = service->items().value();
        return std::vector<ShelfItem>(items.begin(), items.end() - static_cast<std::ptrdiff_t>(before));
    }

    ShelfFixture fixture;
    FakePasteboard pasteboard;
    Engines real;
    ShelfEngine engine{real.with(fixture.queue, pasteboard, fixture.workspace, fixture.shelfFolder())};
    ShelfActionRegistry registry{engine, fixture.settings, fixture.fileTypes};
    std::unique_ptr<ShelfService> service;
};

using RealShelf = ShelfOver<ShelfEngineTesting::LinuxEngineBackends>;

struct Row {
    std::string id;
    // Makes the items the action runs on (already on the shelf).
    std::function<std::vector<ShelfItem>(RealShelf&, const fs::path& folder)> items;
    // What the shelf gains: the leaf names of the new items (titles for texts
    // and links), and the toast.
    std::vector<std::string> newLeaves;
    std::optional<std::string> toast;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.id; }

std::vector<ShelfItem> photo(RealShelf& shelf, const fs::path& folder) {
    fx::writeHalvesImage(folder / "photo.jpg", 320, 240);
    return {shelf.onShelf(folder / "photo.jpg")};
}
std::vector<ShelfItem> circle(RealShelf& shelf, const fs::path& folder) {
    fx::writeRaster(folder / "ball.png", fx::circleImage(240, 180, {170, 200, 230}, {200, 40, 30}));
    return {shelf.onShelf(folder / "ball.png")};
}
std::vector<ShelfItem> words(RealShelf& shelf, const fs::path& folder) {
    fx::writeTextImage(folder / "words.png", "Hello World");
    return {shelf.onShelf(folder / "words.png")};
}
std::vector<ShelfItem> twoPdfs(RealShelf& shelf, const fs::path& folder) {
    fx::writePdf(folder / "A.pdf", fx::numberedPages("A", 2));
    fx::writePdf(folder / "B.pdf", fx::numberedPages("B", 1));
    return {shelf.onShelf(folder / "A.pdf"), shelf.onShelf(folder / "B.pdf")};
}
std::vector<ShelfItem> onePdf(RealShelf& shelf, const fs::path& folder) {
    fx::writePdf(folder / "Report.pdf", {{"Typed"}, {"Scanned", true}});
    return {shelf.onShelf(folder / "Report.pdf")};
}
std::vector<ShelfItem> clip(RealShelf& shelf, const fs::path& folder) {
    fx::writeClip(folder / "Clip.mp4", {.seconds = 0.5, .width = 160, .height = 120});
    return {shelf.onShelf(folder / "Clip.mp4")};
}
std::vector<ShelfItem> trackedLink(RealShelf& shelf, const fs::path&) {
    auto item = shelf.service->textItem("https://example.com/a?utm_source=x&id=1");
    shelf.service->add({item});
    return {item};
}
std::vector<ShelfItem> textAndLink(RealShelf& shelf, const fs::path&) {
    auto text = shelf.service->textItem("some words");
    auto link = shelf.service->textItem("https://example.com/b");
    shelf.service->add({text, link});
    return {text, link};
}
std::vector<ShelfItem> zipArchive(RealShelf& shelf, const fs::path& folder) {
    fx::writeZip(folder / "Photos.zip", {{"a.txt", "alpha"}});
    return {shelf.onShelf(folder / "Photos.zip")};
}
std::vector<ShelfItem> aFolder(RealShelf& shelf, const fs::path& folder) {
    fx::writeFile(folder / "Notes" / "one.txt", "1");
    fs::create_directories(folder / "Notes" / "empty");
    return {shelf.onShelf(folder / "Notes")};
}
std::vector<ShelfItem> textFile(RealShelf& shelf, const fs::path& folder) {
    fx::writeFile(folder / "notes.txt", "plain");
    return {shelf.onShelf(folder / "notes.txt")};
}

const Row kRows[] = {
    {"compress", photo, {"photo (compressed).jpg"}, std::nullopt},
    {"resize.800", photo, {"photo (800 px).jpg"}, std::nullopt},
    {"resize.1280", photo, {"photo (1280 px).jpg"}, std::nullopt},
    {"resize.1600", photo, {"photo (1600 px).jpg"}, std::nullopt},
    {"resize.2400", photo, {"photo (2400 px).jpg"}, std::nullopt},
    {"convert.png", photo, {"photo.png"}, std::nullopt},
    {"convert.jpeg", photo, {"photo.jpg"}, std::nullopt},
    {"convert.heic", photo, {"photo.heic"}, std::nullopt},
    {"convert.tiff", photo, {"photo.tiff"}, std::nullopt},
    {"strip", photo, {"photo (clean).jpg"}, std::nullopt},
    {"ocr", words, {"Hello World"}, "Text copied and added to the shelf"},
    {"removebg", circle, {"ball (cut out).png"}, std::nullopt},
    {"annotate", photo, {"photo (markup).jpg"}, std::nullopt},
    {"copypng", photo, {}, "Copied as PNG"},
    {"pdf.merge", twoPdfs, {"Merged.pdf"}, std::nullopt},
    {"pdf.split", onePdf, {"Report p1.pdf", "Report p2.pdf"}, std::nullopt},
    {"pdf.text", onePdf, {"Typed"}, std::nullopt},
    {"pdf.compress", onePdf, {"Report (compressed).pdf"}, std::nullopt},
    {"video.compress", clip, {"Clip (compressed).mov"}, std::nullopt},
    {"video.audio", clip, {"Clip.m4a"}, std::nullopt},
    {"video.gif", clip, {"Clip.gif"}, std::nullopt},
    {"link.clean", trackedLink, {"example.com/a"}, std::nullopt},
    {"text.plain", textAndLink, {}, "Copied as plain text"},
    {"unzip", zipArchive, {"Photos"}, std::nullopt},
    {"folder.size", aFolder, {}, std::nullopt},
    {"zip", textFile, {"notes.zip"}, std::nullopt},
    {"rename", textFile, {"plain notes 1.txt"}, std::nullopt},
    {"recipe.builtin.web", photo, {"photo (Web image).jpg"}, std::nullopt},
};

class ShelfActionsEndToEnd : public ::testing::TestWithParam<Row> {};

TEST_P(ShelfActionsEndToEnd, RunsAndUndoes) {
    const Row& row = GetParam();
    RealShelf shelf;
    shelf.fixture.textPrompt.answer = "plain {name} {n}";
    const auto items = row.items(shelf, shelf.fixture.files.path());
    const size_t before = shelf.service->items().value().size();
    shelf.run(row.id, items);

    std::vector<std::string> leaves;
    for (const auto& item : shelf.added(before))
        for (const auto& leaf : item.leaves())
            leaves.push_back(leaf.path ? fs::path(*leaf.path).filename().string() : leaf.title);
    EXPECT_EQ(leaves, row.newLeaves);
    const auto toast = shelf.service->toast().value();
    if (row.toast) {
        EXPECT_EQ(toast, row.toast);
    }
    if (row.id == "folder.size") {
        EXPECT_TRUE(toast && toast->ends_with(" \u00b7 1 file")) << toast.value_or("none");
    }

    shelf.service->undo();
    EXPECT_EQ(shelf.service->items().value().size(), before);
    EXPECT_EQ(ShelfTesting::names(shelf.fixture.shelfFolder()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryRow, ShelfActionsEndToEnd, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& testCase) {
                             std::string name = testCase.param.id;
                             for (auto& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(ShelfActionsEndToEndErrors, AFailureAndACancellationEndInAToastAndLeaveNothing) {
    RealShelf shelf;
    const auto folder = shelf.fixture.files.path();
    fx::writeFile(folder / "x.tar.gz", "not a zip");
    const auto tarball = shelf.onShelf(folder / "x.tar.gz");
    shelf.run("unzip", {tarball});
    EXPECT_EQ(shelf.service->toast().value(), "Couldn't unzip (only .zip is supported)");

    fx::writeClip(folder / "Long.mp4", {.seconds = 20, .width = 640, .height = 360});
    const auto video = shelf.onShelf(folder / "Long.mp4");
    const auto actions = shelf.service->applicableActions({video});
    const auto compress =
        std::find_if(actions.begin(), actions.end(), [](const auto& a) { return a.id == "video.compress"; });
    ASSERT_NE(compress, actions.end());
    shelf.service->run(*compress, {video});
    const auto job = shelf.service->jobs().value().at(0);
    // Cancel once ffmpeg has reported progress.
    ASSERT_TRUE(shelf.fixture.queue.runUntil([&] { return job.progress->completedUnitCount() > 0; }, 60));
    shelf.service->cancelJob(job.id);
    ASSERT_TRUE(shelf.fixture.queue.runUntil([&] { return shelf.service->jobs().value().empty(); }, 60));
    EXPECT_EQ(shelf.service->toast().value(), "Cancelled");
    EXPECT_EQ(shelf.service->items().value().size(), 2u);
    EXPECT_EQ(ShelfTesting::names(shelf.fixture.shelfFolder()), std::vector<std::string>{});
}

// Without the engine module every action of its engines fails with the
// shelf's "not available" toast and adds nothing; other actions still run.
TEST(ShelfActionsEndToEndErrors, WithoutTheEngineModuleItsActionsAreNotAvailable) {
    ShelfOver<ShelfEngineTesting::MissingModuleEngineBackends> shelf;
    const auto folder = shelf.fixture.files.path();
    fx::writeHalvesImage(folder / "photo.jpg", 320, 240);
    fx::writePdf(folder / "Report.pdf", {{"Typed"}});
    fx::writeZip(folder / "Photos.zip", {{"a.txt", "alpha"}});
    const auto image = shelf.onShelf(folder / "photo.jpg");
    const auto pdf = shelf.onShelf(folder / "Report.pdf");
    const std::vector<std::pair<std::string, ShelfItem>> runs{
        {"resize.800", image}, {"removebg", image}, {"ocr", image},
        {"pdf.split", pdf},    {"pdf.text", pdf},   {"unzip", shelf.onShelf(folder / "Photos.zip")},
    };
    for (const auto& [id, item] : runs) {
        const size_t before = shelf.service->items().value().size();
        shelf.run(id, {item});
        EXPECT_EQ(shelf.service->toast().value(), "This action is not available") << id;
        EXPECT_EQ(shelf.service->items().value().size(), before) << id;
    }
    EXPECT_EQ(ShelfTesting::names(shelf.fixture.shelfFolder()), std::vector<std::string>{});

    shelf.fixture.textPrompt.answer = "plain {name} {n}";
    fx::writeFile(folder / "notes.txt", "plain");
    const auto text = shelf.onShelf(folder / "notes.txt");
    const size_t before = shelf.service->items().value().size();
    shelf.run("rename", {text});
    EXPECT_EQ(shelf.service->items().value().size(), before + 1);
}

// Zipping a large file, stopped halfway by the job's cancel flag or by the
// service going away (quitting): zip's process ends, the job ends, and
// neither an archive nor zip's temporary folder stays behind.
class ShelfZipStops : public ::testing::TestWithParam<bool> {
protected:
    ShelfZipStops() {
        const char* previous = std::getenv("TMPDIR");
        savedTemporary = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("TMPDIR", temporary.path().c_str(), 1);
    }
    ~ShelfZipStops() override {
        savedTemporary ? ::setenv("TMPDIR", savedTemporary->c_str(), 1) : ::unsetenv("TMPDIR");
    }

    ShelfTesting::TempFolder temporary;
    std::optional<std::string> savedTemporary;
};

TEST_P(ShelfZipStops, ZipEndsAndLeavesNothing) {
    const bool quit = GetParam();
    RealShelf shelf;
    // A sparse file: gigabytes for zip to read, nothing on the disk.
    const fs::path large = shelf.fixture.files / "Large.bin";
    std::ofstream(large).close();
    fs::resize_file(large, std::uintmax_t{3} << 30);
    const auto item = shelf.onShelf(large);
    const auto actions = shelf.service->applicableActions({item});
    const auto zip = std::find_if(actions.begin(), actions.end(), [](const auto& a) { return a.id == "zip"; });
    ASSERT_NE(zip, actions.end());
    shelf.service->run(*zip, {item});
    ASSERT_TRUE(shelf.fixture.queue.runUntil([] { return fx::childrenNamed("zip") > 0; }, 60)) << "zip started";

    if (quit) {
        shelf.service.reset();  // waits for its jobs
    } else {
        shelf.service->cancelJob(shelf.service->jobs().value().at(0).id);
        ASSERT_TRUE(shelf.fixture.queue.runUntil([&] { return shelf.service->jobs().value().empty(); }, 60));
        EXPECT_EQ(shelf.service->toast().value(), "Cancelled");
    }
    EXPECT_EQ(fx::childrenNamed("zip"), 0);
    EXPECT_EQ(ShelfTesting::names(shelf.fixture.shelfFolder()), std::vector<std::string>{});
    for (const auto& name : ShelfTesting::names(temporary.path()))
        EXPECT_FALSE(name.starts_with("korvid-zip-")) << name;
}

INSTANTIATE_TEST_SUITE_P(CancelAndQuit, ShelfZipStops, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& testCase) {
                             return testCase.param ? "Quit" : "Cancel";
                         });

}  // namespace

}  // namespace ShelfActionsEndToEndTests
