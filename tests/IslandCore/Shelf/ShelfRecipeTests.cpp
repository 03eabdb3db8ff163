// Shelf recipes as stored in the settings: their JSON forms both ways.

#include "IslandCore/Shelf/ShelfRecipe.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using nlohmann::json;

TEST(ShelfRecipeTest, BuiltInsHaveTheirStoredForm) {
    const auto expected = json::parse(R"([
      {"id":"builtin.web","name":"Web image","steps":[{"resize":{"maxDimension":1600}},{"convert":{"format":"jpeg","quality":0.8}},{"stripMetadata":{}}]},
      {"id":"builtin.share","name":"Small for sharing","steps":[{"resize":{"maxDimension":1080}},{"convert":{"format":"heic","quality":0.7}},{"stripMetadata":{}}]}
    ])");
    EXPECT_EQ(ShelfRecipe::listToJson(ShelfRecipe::defaults()), expected);
    EXPECT_EQ(ShelfRecipe::listFromJson(expected), ShelfRecipe::defaults());
}

TEST(ShelfRecipeTest, StepDecoding) {
    struct Case {
        const char* text;
        std::optional<ShelfRecipeStep> expected;
    };
    const Case cases[] = {
        {R"({"resize":{"maxDimension":10},"note":"x"})", ShelfRecipeStep::resize(10)},
        {R"({"convert":{"format":"png"}})", ShelfRecipeStep::convert("png", std::nullopt)},
        {R"({"convert":{"format":"png","quality":null}})", ShelfRecipeStep::convert("png", std::nullopt)},
        {R"({"stripMetadata":{"x":1}})", ShelfRecipeStep::stripMetadata()},
        {R"({"resize":{"maxDimension":10},"convert":{"format":"png"}})", std::nullopt},
        {R"({"stripMetadata":true})", std::nullopt},
        {R"({"resize":{}})", std::nullopt},
        {R"({"resize":{"maxDimension":1.5}})", std::nullopt},
        {R"({"convert":{"quality":0.5}})", std::nullopt},
        {R"({"crop":{}})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ShelfRecipeStep::fromJson(json::parse(c.text)), c.expected) << c.text;
    EXPECT_EQ(ShelfRecipeStep::convert("png", std::nullopt).toJson(), json::parse(R"({"convert":{"format":"png"}})"));
}

TEST(ShelfRecipeTest, OneBadStepFailsTheWholeList) {
    const auto list = json::parse(R"([{"id":"a","name":"A","steps":[]},
                                      {"id":"b","name":"B","steps":[{"resize":{"maxDimension":1},"stripMetadata":{}}]}])");
    EXPECT_FALSE(ShelfRecipe::listFromJson(list));
    EXPECT_FALSE(ShelfRecipe::listFromJson(json::parse(R"([{"id":"a","steps":[]}])")));
    EXPECT_EQ(ShelfRecipe::listFromJson(json::array()), std::vector<ShelfRecipe>{});
}

}  // namespace

namespace {

using S = ShelfRecipeStep;

TEST(ShelfRecipeTest, Summaries) {
    EXPECT_EQ(ShelfRecipe::defaults()[0].summary(), "≤ 1600 px → JPEG 80% → no metadata");
    EXPECT_EQ(ShelfRecipe::defaults()[1].summary(), "≤ 1080 px → HEIC 70% → no metadata");
    struct Case {
        S step;
        const char* expected;
    };
    for (const Case& c : {Case{S::convert("jpeg", 0.125), "JPEG 13%"}, Case{S::convert("jpeg", 1), "JPEG 100%"},
                          Case{S::convert("png", std::nullopt), "PNG"}, Case{S::resize(800), "≤ 800 px"},
                          Case{S::convert("jpeg", std::nan("")), "JPEG"}})
        EXPECT_EQ(c.step.summary(), c.expected);
    EXPECT_EQ((ShelfRecipe{"x", "X", {}}).summary(), "");
}

TEST(ShelfRecipeTest, OutputExtensionAndImagesOnly) {
    const ShelfRecipe converting{"c", "C", {S::convert("png", std::nullopt), S::convert("jpeg", 0.9), S::resize(10)}};
    const ShelfRecipe resizing{"r", "R", {S::resize(800), S::stripMetadata()}};
    const ShelfRecipe empty{"e", "E", {}};
    EXPECT_EQ(converting.outputExtension("png"), "jpg");
    EXPECT_EQ(resizing.outputExtension("png"), "png");
    EXPECT_EQ((ShelfRecipe{"u", "U", {S::convert("PNG", std::nullopt)}}).outputExtension("jpg"), "png");

    EXPECT_TRUE(resizing.applies({ShelfFileKind::image}));
    EXPECT_FALSE(empty.applies({ShelfFileKind::image}));
    EXPECT_FALSE(resizing.applies({ShelfFileKind::image, ShelfFileKind::pdf}));
    EXPECT_FALSE(resizing.applies({}));
    EXPECT_FALSE(resizing.applies({ShelfFileKind::pdf}));
}

}  // namespace
