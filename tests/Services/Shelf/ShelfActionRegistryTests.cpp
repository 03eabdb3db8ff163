// The catalogue of shelf actions: the table, recipe actions, suggestion
// candidates, which actions a selection is offered through the shelf
// service, and the three runs of its own.

#include "Services/Shelf/ShelfActionRegistry.h"

#include "tests/Services/Shelf/ShelfEngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ShelfTesting;
using namespace ShelfEngineTesting;
using K = ShelfFileKind;
using Ids = std::vector<std::string>;

Ids idsOf(const std::vector<ShelfAction>& actions) {
    Ids ids;
    for (const auto& action : actions) ids.push_back(action.id);
    return ids;
}

class ShelfActionRegistryTest : public ::testing::Test {
protected:
    ShelfActionRegistryTest() : service(serviceWith(fixture, registry)) {}
    ~ShelfActionRegistryTest() override { service->waitForBackgroundWork(); }

    ShelfItem file(const std::string& name) { return service->fileItem(writeFile(fixture.files / name)); }
    ShelfItem folder(const std::string& name) {
        fs::create_directories(fixture.files / name);
        return service->fileItem(fixture.files / name);
    }
    std::vector<ShelfActionResult> run(const std::string& id, ShelfActionInput input) {
        for (const auto& action : registry.all())
            if (action.id == id) return action.run(input);
        ADD_FAILURE() << "no action " << id;
        return {};
    }

    ShelfFixture fixture;
    FakePasteboard pasteboard;
    FakeEngineBackends fakes;
    FakeImageCodec& images = fakes.images;
    ShelfEngine engine{fakes.with(fixture.queue, pasteboard, fixture.workspace, fixture.shelfFolder())};
    ShelfActionRegistry registry{engine, fixture.settings, fixture.fileTypes};
    std::unique_ptr<ShelfService> service;
};

TEST_F(ShelfActionRegistryTest, TheTableInMenuOrder) {
    const auto table = registry.all();
    const auto ids = idsOf(table);
    EXPECT_EQ(ids, (Ids{"compress",       "resize.800",   "resize.1280",  "resize.1600", "resize.2400", "convert.png",
                        "convert.jpeg",   "convert.heic", "convert.tiff", "strip",       "ocr",         "removebg",
                        "annotate",       "copypng",      "pdf.merge",    "pdf.split",   "pdf.text",    "pdf.compress",
                        "video.compress", "video.audio",  "video.gif",    "link.clean",  "text.plain",  "unzip",
                        "folder.size",    "zip",          "rename"}));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 27u);
    for (int row : {1, 2, 3, 4}) {
        EXPECT_EQ(table[row].group, "Resize");
        EXPECT_EQ(table[row].symbol, table[1].symbol);
    }
    EXPECT_EQ(table[2].title, "1280 px");
    for (int row : {5, 6, 7, 8}) EXPECT_EQ(table[row].group, "Convert to");
    EXPECT_EQ(table[7].title, "HEIC");
    EXPECT_EQ(table[14].minimumItems, 2);
    EXPECT_EQ(table[17].symbol, table[0].symbol);
    EXPECT_EQ(table[25].symbol, table[23].symbol);
    for (const auto& action : table) {
        if (action.id != "link.clean" && action.id != "text.plain") {
            EXPECT_FALSE(action.kinds.contains(K::link)) << action.id;
        }
    }
    EXPECT_EQ(table[26].kinds, (std::set<K>{K::image, K::pdf, K::video, K::audio, K::archive, K::text, K::other}));
}

TEST_F(ShelfActionRegistryTest, WhatASelectionIsOffered) {
    fixture.fileTypes.types["gz"] = "application/gzip";
    const auto text = service->textItem("some words");
    const auto link = service->textItem("https://example.com/x");
    struct Case {
        const char* name;
        std::vector<ShelfItem> items;
        Ids expected;
    };
    const Case cases[] = {
        {"one PDF", {file("a.pdf")}, {"annotate", "pdf.split", "pdf.text", "pdf.compress", "zip", "rename"}},
        {"two PDFs",
         {file("a.pdf"), file("b.pdf")},
         {"annotate", "pdf.merge", "pdf.split", "pdf.text", "pdf.compress", "zip", "rename"}},
        {"an image and a PDF", {file("a.png"), file("b.pdf")}, {"annotate", "zip", "rename"}},
        {"a folder", {folder("Photos")}, {"folder.size", "zip"}},
        {"a text and a link", {text, link}, {"text.plain"}},
        {"a link", {link}, {"link.clean", "text.plain"}},
        {"a text file", {file("notes.txt")}, {"zip", "rename"}},
        {"an archive", {file("x.tar.gz")}, {"unzip", "zip", "rename"}},
        {"a text file and a text", {file("notes.txt"), text}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(idsOf(service->applicableActions(c.items)), c.expected) << c.name;

    const auto imageActions = idsOf(service->applicableActions({file("a.png"), file("b.jpg")}));
    ASSERT_GE(imageActions.size(), 2u);
    EXPECT_EQ(Ids(imageActions.end() - 2, imageActions.end()), (Ids{"recipe.builtin.web", "recipe.builtin.share"}));
}

TEST_F(ShelfActionRegistryTest, RecipeActionsAreMadeFromTheStoredRecipes) {
    auto action = registry.recipeAction("builtin.web");
    ASSERT_TRUE(action);
    EXPECT_EQ(action->id, "recipe.builtin.web");
    EXPECT_EQ(action->title, "Web image");
    EXPECT_EQ(action->group, "Recipes");
    EXPECT_EQ(action->symbol, "wand.and.stars");
    EXPECT_EQ(action->kinds, std::set<K>{K::image});

    // Made before the recipe changed: still the old steps.
    fixture.settings.shelfRecipes.set({{"builtin.web", "Web image", {ShelfRecipeStep::convert("png", std::nullopt)}}});
    const auto photo = writeFile(fixture.files / "Photo.jpg");
    images.setImage(photo, RasterImage{2, 2, 3, std::vector<std::uint8_t>(12, 0)});
    ShelfActionInput input;
    input.files = {photo};
    const auto results = action->run(input);
    const auto& outputs = std::get<ShelfActionResult::Files>(results.at(0).value).urls;
    EXPECT_EQ(outputs.at(0).filename(), "Photo (Web image).jpg");
    EXPECT_EQ(readFile(outputs.at(0)), "jpeg 1600 q80 strip");

    EXPECT_EQ(registry.recipeAction("builtin.web")->title, "Web image");
    EXPECT_FALSE(registry.recipeAction("builtin.share"));  // no longer stored
}

TEST_F(ShelfActionRegistryTest, SuggestionCandidates) {
    EXPECT_EQ(registry.suggestionCandidates(K::image),
              (Ids{"recipe.builtin.web", "compress", "convert.png", "ocr", "removebg", "resize.1600"}));
    fixture.settings.shelfRecipes.set({});
    EXPECT_EQ(registry.suggestionCandidates(K::image),
              (Ids{"compress", "convert.png", "ocr", "removebg", "resize.1600"}));
    EXPECT_EQ(registry.suggestionCandidates(K::pdf), (Ids{"pdf.compress", "pdf.text", "pdf.merge", "pdf.split"}));
    EXPECT_EQ(registry.suggestionCandidates(K::audio), (Ids{"video.audio", "zip"}));
    EXPECT_EQ(registry.suggestionCandidates(K::link), (Ids{"link.clean", "text.plain"}));
    EXPECT_EQ(registry.suggestionCandidates(K::other), (Ids{"zip", "rename"}));

    // Through the service: ranked by use, then dropped when they do not apply.
    fixture.settings.shelfActionUsage.set({{"pdf:pdf.merge", 9}, {"pdf:pdf.text", 2}});
    EXPECT_EQ(idsOf(service->suggestedActions({file("one.pdf")})), (Ids{"pdf.text", "pdf.compress"}));
}

TEST_F(ShelfActionRegistryTest, LinksLoseTheirTrackingParameters) {
    ShelfActionInput input;
    input.links = {*URL::parse("https://a.com/?id=1"), *URL::parse("https://a.com/p?utm_source=x&id=2")};
    EXPECT_EQ(run("link.clean", input), std::vector{ShelfActionResult::link(*URL::parse("https://a.com/p?id=2"))});
    input.links.pop_back();
    EXPECT_EQ(run("link.clean", input), std::vector{ShelfActionResult::message("No tracking parameters found")});
}

TEST_F(ShelfActionRegistryTest, PlainTextOfTextsAndLinks) {
    ShelfActionInput input;
    input.texts = {"a", "b"};
    input.links = {*URL::parse("https://example.com/x?y=1")};
    EXPECT_EQ(run("text.plain", input), std::vector{ShelfActionResult::message("Copied as plain text")});
    ASSERT_TRUE(fixture.settle([&] { return !pasteboard.writes.empty(); }));
    EXPECT_EQ(pasteboard.writes.back().text, "a\nb\nhttps://example.com/x?y=1");

    // Nothing to copy never empties the clipboard.
    EXPECT_THROW(run("text.plain", ShelfActionInput{}), ShelfActionError);
    fixture.queue.runDue();
    EXPECT_EQ(pasteboard.writes.size(), 1u);
}

TEST_F(ShelfActionRegistryTest, ZipWithoutFiles) {
    ShelfActionInput input;
    input.files = {fixture.files / "gone.txt"};
    try {
        run("zip", input);
        ADD_FAILURE() << "no failure";
    } catch (const ShelfActionError& error) {
        EXPECT_EQ(error.message, "None of the files could be found");
    }
}

}  // namespace
