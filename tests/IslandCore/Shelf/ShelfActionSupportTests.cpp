// The shared rules of the shelf's file actions, case tables for each.

#include "IslandCore/Shelf/ShelfActionSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace ShelfActionSupportTests {

namespace {

using namespace ShelfActionSupport;
using ShelfActionSupport::Size;
using K = ShelfFileKind;

// A small type database: a few extensions, and text/html inheriting text/plain.
TypeLookup tableLookup() {
    static const std::map<std::string, std::string, std::less<>> types{
        {"jpg", "image/jpeg"},
        {"pdf", "application/pdf"},
        {"mov", "video/quicktime"},
        {"m4a", "audio/mp4"},
        {"txt", "text/plain"},
        {"html", "text/html"},
        {"gz", "application/gzip"},
        {"svg", "image/svg+xml"},
        {"7z", "application/x-unknown"},
        {"c", "text/x-csrc"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"json", "application/json"}};
    TypeLookup lookup;
    lookup.typeForExtension = [](std::string_view extension) -> std::optional<std::string> {
        auto found = types.find(extension);
        if (found == types.end()) return std::nullopt;
        return found->second;
    };
    lookup.inherits = [](std::string_view type, std::string_view ancestor) {
        if (ancestor == "text/plain") return type == "text/html" || type == "text/x-csrc" || type == "application/json";
        if (ancestor == "application/zip") return type.find("openxmlformats") != std::string_view::npos;
        return false;
    };
    return lookup;
}

TEST(ShelfActionSupportTest, KindsByExtension) {
    struct Case {
        const char* path;
        bool directory;
        K expected;
    };
    const Case cases[] = {
        {"/x/Holiday.JPG", false, K::image}, {"Report.PDF", false, K::pdf},
        {"clip.mov", false, K::video},       {"song.m4a", false, K::audio},
        {"notes.txt", false, K::text},       {"page.html", false, K::text},
        {"main.c", false, K::text},          {"data.json", false, K::text},
        {"logo.svg", false, K::image},       {"/Apps/Safari.app", true, K::other},
        {"/x/Photos", true, K::folder},      {"bundle.zip", true, K::folder},
        {"/x/Photos/", true, K::folder},     {"backup.tar.gz", false, K::archive},
        {"data.7z", false, K::archive},      {"data.rar", false, K::archive},  // a type the database does not know
        {"README", false, K::other},         {".txt", false, K::other},
        {"a.b/README", false, K::other},     {"letter.docx", false, K::other},
        {"file.xyz", false, K::other},
    };
    const auto lookup = tableLookup();
    for (const auto& c : cases) EXPECT_EQ(kind(c.path, c.directory, lookup), c.expected) << c.path;
}

TEST(ShelfActionSupportTest, CommonKind) {
    EXPECT_EQ(commonKind({K::image, K::image}), K::image);
    EXPECT_EQ(commonKind({K::image, K::pdf}), std::nullopt);
    EXPECT_EQ(commonKind({}), std::nullopt);
}

TEST(ShelfActionSupportTest, FormatsAndExtensions) {
    struct Case {
        const char* format;
        const char* normalized;
        const char* extension;
    };
    for (const Case& c : {Case{"JPEG", "jpeg", "jpg"}, Case{"heic", "heic", "heic"}, Case{"PNG", "png", "png"},
                          Case{"Tiff", "tiff", "tiff"}, Case{"jpg", "jpeg", "jpg"}, Case{"webp", "jpeg", "jpg"},
                          Case{"", "jpeg", "jpg"}}) {
        EXPECT_EQ(normalizedFormat(c.format), c.normalized) << c.format;
        EXPECT_EQ(fileExtension(c.format), c.extension) << c.format;
    }
    for (auto [extension, format] :
         {std::pair{"HEIF", "heic"}, std::pair{"heic", "heic"}, std::pair{"TIF", "tiff"}, std::pair{"png", "png"},
          std::pair{"jpg", "jpeg"}, std::pair{"gif", "jpeg"}, std::pair{"", "jpeg"}})
        EXPECT_EQ(imageFormat(extension), format) << extension;
}

TEST(ShelfActionSupportTest, StepsFoldIntoOnePass) {
    using S = ShelfRecipeStep;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<S> steps;
        ImagePlan expected;
    };
    const Case cases[] = {
        {"smaller resize wins", {S::resize(1600), S::resize(800)}, {800, "png", std::nullopt, true}},
        {"in either order", {S::resize(800), S::resize(1600)}, {800, "png", std::nullopt, true}},
        {"last convert wins",
         {S::convert("png", std::nullopt), S::convert("jpeg", 0.9)},
         {std::nullopt, "jpeg", 0.9, true}},
        {"its quality goes with it",
         {S::convert("jpeg", 0.9), S::convert("tiff", std::nullopt)},
         {std::nullopt, "tiff", std::nullopt, true}},
        {"strip anywhere", {S::stripMetadata(), S::resize(1000)}, {1000, "png", std::nullopt, false}},
        {"no steps keep the source", {}, {std::nullopt, "png", std::nullopt, true}},
        {"no positive limit resizes nothing", {S::resize(0), S::resize(-5)}, {std::nullopt, "png", std::nullopt, true}},
        {"stored upper case", {S::convert("HEIC", 7)}, {std::nullopt, "heic", 1.0, true}},
        {"unknown format is JPEG", {S::convert("webp", nan)}, {std::nullopt, "jpeg", std::nullopt, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(fold(c.steps, "png"), c.expected) << c.name;
}

TEST(ShelfActionSupportTest, CleanedLinks) {
    struct Case {
        const char* link;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"https://a.com/p?utm_source=x&UTM_Medium=y&FBCLID=z&id=7", "https://a.com/p?id=7"},
        {"https://a.com/p?utm_source=x", "https://a.com/p"},
        {"https://a.com/p?utm_source=x#top", "https://a.com/p#top"},
        {"https://a.com/p?a=1&gclid=2#frag", "https://a.com/p?a=1#frag"},
        {"https://a.com/p?trkCampaign=1&trkcampaign=2&TRKCAMPAIGN=3", "https://a.com/p?trkcampaign=2&TRKCAMPAIGN=3"},
        {"https://a.com/p?si=1&si=2&x=%20y", "https://a.com/p?x=%20y"},
        {"https://a.com/p?utm%5Fsource=x&b", "https://a.com/p?b"},
        {"https://user@a.com:8080/p?id=1&fbclid=2", "https://user@a.com:8080/p?id=1"},
        {"https://a.com/p", std::nullopt},
        {"https://a.com/p?", std::nullopt},
        {"https://a.com/p?id=1", std::nullopt},
    };
    for (const auto& c : cases) {
        auto url = URL::parse(c.link);
        ASSERT_TRUE(url) << c.link;
        auto cleaned = cleanedLink(*url);
        EXPECT_EQ(cleaned ? std::optional(cleaned->absoluteString()) : std::nullopt, c.expected) << c.link;
    }
}

TEST(ShelfActionSupportTest, Fitted) {
    EXPECT_EQ(fitted({4000, 3000}, 1600), (Size{1600, 1200}));
    EXPECT_EQ(fitted({5000, 2}, 1000), (Size{1000, 1}));
    EXPECT_EQ(fitted({800, 600}, 1600), (Size{800, 600}));
    EXPECT_EQ(fitted({0, 0}, 100), (Size{0, 0}));
    EXPECT_EQ(fitted({3, 2}, 2), (Size{2, 1}));  // 1.33 rounds to 1
    EXPECT_EQ(fitted({4, 3}, 2), (Size{2, 2}));  // 1.5 rounds away from zero
}

TEST(ShelfActionSupportTest, GifFrameTimes) {
    const double inf = std::numeric_limits<double>::infinity();
    auto times = gifFrameTimes(3.2, 10, 8);
    ASSERT_EQ(times.size(), 32u);
    EXPECT_DOUBLE_EQ(times[1], 0.1);
    EXPECT_DOUBLE_EQ(times.back(), 3.1);
    times = gifFrameTimes(20, 10, 8);
    ASSERT_EQ(times.size(), 80u);
    EXPECT_DOUBLE_EQ(times.back(), 7.9);
    EXPECT_EQ(gifFrameTimes(8, 10, 8).size(), 80u);
    EXPECT_EQ(gifFrameTimes(0.05, 10, 8), std::vector<double>{0});
    for (double duration : {0.0, -1.0, inf, std::nan("")}) EXPECT_TRUE(gifFrameTimes(duration, 10, 8).empty());
    EXPECT_TRUE(gifFrameTimes(3, 0, 8).empty());
}

TEST(ShelfActionSupportTest, SuggestionsByUse) {
    const std::vector<std::string> candidates{"compress", "convert.png", "ocr", "removebg", "resize.1600"};
    const std::map<std::string, std::int64_t> usage{
        {"image:ocr", 5}, {"image:resize.1600", 5}, {"image:compress", 1}, {"pdf:convert.png", 9}};
    EXPECT_EQ(suggestions(candidates, K::image, usage, 3),
              (std::vector<std::string>{"ocr", "resize.1600", "compress"}));
    EXPECT_EQ(suggestions(candidates, K::video, usage, 3),
              (std::vector<std::string>{"compress", "convert.png", "ocr"}));
    EXPECT_EQ(suggestions(candidates, K::image, usage, 0), std::vector<std::string>{});
    EXPECT_EQ(suggestions({"a"}, K::image, {}, 3), std::vector<std::string>{"a"});
}

}  // namespace

namespace {

using namespace ShelfActionSupport;
using ShelfActionSupport::Size;

TEST(ShelfActionSupportNamesTest, OutputNames) {
    struct Case {
        const char* source;
        const char* suffix;
        std::optional<std::string_view> extension;
        const char* expected;
    };
    const Case cases[] = {
        {"Photo.heic", "(800 px)", "heic", "Photo (800 px).heic"},
        {"Photo.PNG", "", "jpg", "Photo.jpg"},
        {"Scan.pdf", "(compressed)", std::nullopt, "Scan (compressed).pdf"},
        {"Notes.txt", "", "", "Notes"},
        {"README", "(clean)", std::nullopt, "README (clean)"},
        {"/in/a folder/Report.pdf", "p12", std::nullopt, "Report p12.pdf"},
        {"archive.tar.gz", "", std::nullopt, "archive.tar.gz"},
        {".env", "(markup)", std::nullopt, ".env (markup)"},
    };
    for (const auto& c : cases) EXPECT_EQ(outputName(c.source, c.suffix, c.extension), c.expected) << c.source;
}

TEST(ShelfActionSupportNamesTest, RenamedCopies) {
    const Day day{2026, 12, 12};
    struct Case {
        const char* name;
        const char* pattern;
        std::int64_t index, count;
        const char* expected;
    };
    const Case cases[] = {
        {"Photo.jpg", "{name} {n}", 2, 3, "Photo 3.jpg"},
        {"Photo.jpg", "Trip {n}", 0, 12, "Trip 01.jpg"},
        {"Photo.jpg", "Trip {n}", 99, 100, "Trip 100.jpg"},
        {"Photo.jpg", "Trip {n}", 0, 0, "Trip 1.jpg"},
        {"Photo.jpg", "  ", 0, 1, "Photo.jpg"},
        {"Photo.jpg", "a/b:c", 0, 1, "a-b-c.jpg"},
        {"Photo.jpg", "{N} {Name}", 0, 1, "{N} {Name}.jpg"},
        {"Photo.jpg", "{date} {name}", 0, 1, "2026-12-12 Photo.jpg"},
        {"Notes", "{name}-{n}", 0, 1, "Notes-1"},
        {"{n}.txt", "{name}", 4, 9, "5.txt"},  // the name's own placeholder is replaced too
        {"a:b.txt", "{name}", 0, 1, "a-b.txt"},
        {"Photo.jpg", "..", 0, 1, "Photo.jpg"},
        {"Photo.jpg", ".", 0, 1, "Photo.jpg"},
        {"Photo.jpg", "\t", 0, 1, "Photo.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renamed(c.name, c.pattern, c.index, c.count, day), c.expected) << c.name << " / " << c.pattern;
    EXPECT_EQ(renamed("x.png", "{date}", 0, 1, Day{}), "0000-00-00.png");
}

TEST(ShelfActionSupportNamesTest, ByteCounts) {
    struct Case {
        std::int64_t bytes;
        const char* expected;
    };
    for (const Case& c :
         {Case{0, "Zero KB"}, Case{1, "1 byte"}, Case{512, "512 bytes"}, Case{12'288, "12 KB"}, Case{999'999, "1 MB"},
          Case{1'500'000, "1.5 MB"}, Case{2'250'000'000, "2.25 GB"}, Case{3'000'000'000'000, "3 TB"}})
        EXPECT_EQ(byteCountText(c.bytes), c.expected) << c.bytes;
}

}  // namespace

}  // namespace ShelfActionSupportTests
