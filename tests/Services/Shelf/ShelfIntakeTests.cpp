#include "ShelfTestSupport.h"

#include "Platform/Fake/FakeFilePromiseReceiver.h"

#include <gtest/gtest.h>

#include <thread>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace ShelfIntakeTests {

using namespace ShelfTesting;

namespace {

class ShelfIntakeTests : public ::testing::Test {
protected:
    PasteboardContents withFiles(std::initializer_list<const char*> files) {
        PasteboardContents contents;
        for (const char* name : files) contents.urls.push_back(URL::fileURL(writeFile(fixture.files / name)));
        return contents;
    }
    static URL url(const char* text) { return *URL::parse(text); }

    ShelfFixture fixture{localDate(2025, 3, 1, 14, 5, 9)};
};

TEST_F(ShelfIntakeTests, ReadsAPasteboardInOrderOfPreference) {
    using Kind = ShelfItem::Kind;
    struct Expected {
        Kind kind;
        std::string title;
        std::vector<Kind> children;
    };
    PasteboardContents filesAndText = withFiles({"a.txt", "b.txt"});
    filesAndText.text = "some text";
    filesAndText.png = std::vector<std::uint8_t>{1, 2, 3};
    PasteboardContents ftp;
    ftp.urls = {url("ftp://example.com/f")};
    PasteboardContents twoLinks;
    twoLinks.urls = {url("https://a.example.com/1"), url("ftp://x.y/z"), url("HTTP://b.example.com/2")};
    twoLinks.text = "ignored";
    PasteboardContents blank;
    blank.text = "  \n \t";
    PasteboardContents padded;
    padded.text = "  hello  ";
    PasteboardContents linkText;
    linkText.text = " www.example.com/page ";

    const struct {
        const char* name;
        PasteboardContents contents;
        std::vector<Expected> expected;
    } cases[] = {
        {"file URLs win over text and image data", filesAndText, {{Kind::batch, "2 items", {Kind::file, Kind::file}}}},
        {"three files make one batch",
         withFiles({"1.txt", "2.txt", "3.txt"}),
         {{Kind::batch, "3 items", {Kind::file, Kind::file, Kind::file}}}},
        {"an image file stays a file", withFiles({"photo.png"}), {{Kind::file, "photo.png", {}}}},
        {"ftp gives nothing", ftp, {}},
        {"web links, http and https only", twoLinks, {{Kind::batch, "2 items", {Kind::link, Kind::link}}}},
        {"blank text gives nothing", blank, {}},
        {"text keeps its blanks", padded, {{Kind::text, "hello", {}}}},
        {"text that is a link", linkText, {{Kind::link, "example.com/page", {}}}},
        {"an empty pasteboard", PasteboardContents{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = fixture.service().itemsFrom(c.contents);
        ASSERT_EQ(items.size(), c.expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].kind, c.expected[i].kind);
            EXPECT_EQ(items[i].title, c.expected[i].title);
            std::vector<Kind> children;
            for (const auto& child : items[i].children.value_or(std::vector<ShelfItem>{}))
                children.push_back(child.kind);
            EXPECT_EQ(children, c.expected[i].children);
        }
    }
    EXPECT_EQ(fixture.service().itemsFrom(padded).front().text, "  hello  ");
    EXPECT_EQ(fixture.service().itemsFrom(linkText).front().text, "https://www.example.com/page");
    EXPECT_TRUE(fixture.service().items().value().empty()) << "reading adds nothing";
}

TEST_F(ShelfIntakeTests, ImageDataBecomesAnOwnedImage) {
    PasteboardContents image;
    image.png = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
    image.text = "caption";
    auto& shelf = fixture.service();
    const auto first = shelf.itemsFrom(image);
    const auto second = shelf.itemsFrom(image);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].kind, ShelfItem::Kind::image);
    EXPECT_TRUE(first[0].ownedCopy);
    EXPECT_EQ(first[0].title, "Image 2025-03-01 at 14.05.09.png");
    EXPECT_EQ(second[0].title, "Image 2025-03-01 at 14.05.09 2.png");
    EXPECT_EQ(readFile(*first[0].path), std::string("\x89PNG"));
    EXPECT_TRUE(first[0].bookmark);

    fs::remove_all(fixture.shelfFolder());
    writeFile(fixture.shelfFolder(), "a file where the folder should be");
    const auto fallback = shelf.itemsFrom(image);
    ASSERT_EQ(fallback.size(), 1u) << "an image that cannot be stored falls through to the text";
    EXPECT_EQ(fallback[0].kind, ShelfItem::Kind::text);
    EXPECT_FALSE(fixture.logs.messages("app").empty());
}

TEST_F(ShelfIntakeTests, DropsAreAddedAndAnsweredAtOnce) {
    auto& shelf = fixture.service();
    EXPECT_TRUE(shelf.accept(withFiles({"a.txt"})));
    EXPECT_EQ(shelf.items().value().size(), 1u);
    PasteboardContents ftp;
    ftp.urls = {url("ftp://example.com/f")};
    EXPECT_FALSE(shelf.accept(ftp));
    EXPECT_EQ(shelf.items().value().size(), 1u);
}

TEST_F(ShelfIntakeTests, PromisedFilesArriveAsOneBatchInAReceivedFolder) {
    auto& shelf = fixture.service();
    auto first = std::make_shared<FakeFilePromiseReceiver>(std::vector<std::string>{"one.png", "two.txt"});
    auto failing = std::make_shared<FakeFilePromiseReceiver>(std::vector<std::string>{"three.txt"});
    PasteboardContents drop;
    drop.filePromises = {first, failing};
    ASSERT_TRUE(shelf.accept(drop)) << "accepted before anything arrived";
    EXPECT_EQ(shelf.busyJobs().value(), 1);
    EXPECT_TRUE(shelf.items().value().empty());

    std::thread source([&] {
        first->deliver(1);
        failing->deliver(0, "the source gave up");
        first->deliver(0);
    });
    source.join();
    ASSERT_TRUE(fixture.settle([&] { return !shelf.items().value().empty(); }));
    EXPECT_EQ(shelf.busyJobs().value(), 0);
    const ShelfItem& batch = shelf.items().value().front();
    ASSERT_EQ(batch.kind, ShelfItem::Kind::batch);
    ASSERT_EQ(batch.children->size(), 2u);
    EXPECT_EQ((*batch.children)[0].title, "two.txt") << "in the order they arrived";
    EXPECT_EQ((*batch.children)[1].kind, ShelfItem::Kind::image);
    EXPECT_TRUE((*batch.children)[1].ownedCopy);
    const std::string folder = first->destination().filename().string();
    EXPECT_TRUE(folder.starts_with("Received-") && folder.size() == 17) << folder;
    EXPECT_EQ(first->destination().parent_path(), fixture.shelfFolder());
    EXPECT_EQ(fixture.logs.messages("app"), std::vector<std::string>{"File promise failed: the source gave up"});
}

TEST_F(ShelfIntakeTests, LocalAPIRequests) {
    auto& shelf = fixture.service();
    const fs::path a = writeFile(fixture.files / "a.txt"), b = writeFile(fixture.files / "b.txt"),
                   c = writeFile(fixture.files / "c.txt");
    EXPECT_EQ(
        shelf.addFromAPI(std::nullopt, std::nullopt, std::vector<std::string>{a.string(), b.string(), c.string()}), 1);
    EXPECT_EQ(shelf.items().value().front().children->size(), 3u);

    const std::string relative = fs::relative(a, fs::current_path()).string();
    EXPECT_EQ(shelf.addFromAPI(std::nullopt, std::nullopt,
                               std::vector<std::string>{(fixture.files / "missing").string(), "a.txt", relative}),
              0);
    EXPECT_EQ(shelf.items().value().size(), 1u);
    EXPECT_EQ(readFile(a), "x") << "the file is untouched";

    EXPECT_EQ(shelf.addFromAPI(std::nullopt, std::nullopt,
                               std::vector<std::string>{(fixture.files / "sub" / ".." / "a.txt").string()}),
              1);
    EXPECT_EQ(shelf.items().value().front().path, a.string()) << "paths are taken in their standard form";

    EXPECT_EQ(shelf.addFromAPI("https://example.com", std::nullopt, std::nullopt), 1);
    EXPECT_EQ(shelf.items().value().front().kind, ShelfItem::Kind::link);
    EXPECT_EQ(shelf.addFromAPI(std::nullopt, "not a link", std::nullopt), 0);
    EXPECT_EQ(shelf.addFromAPI(std::nullopt, "mailto:a@b.c", std::nullopt), 1);
}

TEST_F(ShelfIntakeTests, ItemsGoBackOutAsFilesAndPasteboardContents) {
    auto& shelf = fixture.service();
    const fs::path kept = writeFile(fixture.files / "kept.txt"), gone = writeFile(fixture.files / "gone.txt");
    ShelfItem link = shelf.textItem("https://example.com/a");
    const ShelfItem batch =
        shelf.grouped({shelf.fileItem(gone), shelf.textItem("one"), shelf.fileItem(kept), link, shelf.textItem("two")})
            .front();
    fs::remove(gone);

    EXPECT_EQ(shelf.urls({batch}), std::vector<fs::path>{kept});
    const PasteboardContents out = shelf.pasteboardContents({batch});
    ASSERT_EQ(out.urls.size(), 2u);
    EXPECT_EQ(out.urls[0].filePath(), kept);
    EXPECT_EQ(out.urls[1].absoluteString(), "https://example.com/a");
    EXPECT_EQ(out.text, "one\ntwo");
}

}  // namespace

}  // namespace ShelfIntakeTests
