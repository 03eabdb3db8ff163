// The libvips image codec on pictures the tests make: shrink-on-load, upright
// output, which metadata survives, the four savers, and files that are no
// pictures.

#include "Platform/Linux/Engines/VipsImageCodec.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

using namespace ShelfFixtures;
using ShelfFixtures::TempFolder;

class VipsImageCodecTest : public ::testing::Test {
protected:
    TempFolder folder;
    VipsImageCodec codec;
};

TEST_F(VipsImageCodecTest, ResizeTurnsUprightAndKeepsGpsButNotCameraTags) {
    const auto photo = folder / "photo.jpg";
    writeSidewaysPhoto(photo, 4000, 3000);
    const auto out = folder / "out.jpg";

    ASSERT_EQ(codec.transcode(photo, 800, {ImageFormat::jpeg, std::nullopt, true}, out, {}),
              ImageCodec::Outcome::written);

    EXPECT_EQ(imageSize(out), std::make_pair(600, 800));
    auto tags = exifTags(out, {"Orientation", "GPSLatitude", "Make"});
    // Upright pixels need no rotation: libvips writes the normal orientation.
    EXPECT_TRUE(!tags.contains("Orientation") || tags["Orientation"] == "1") << tags["Orientation"];
    EXPECT_TRUE(tags.contains("GPSLatitude"));
    EXPECT_FALSE(tags.contains("Make"));

    const auto stripped = folder / "stripped.jpg";
    ASSERT_EQ(codec.transcode(photo, 1000, {ImageFormat::jpeg, 0.6, false}, stripped, {}),
              ImageCodec::Outcome::written);
    EXPECT_EQ(imageSize(stripped), std::make_pair(750, 1000));
    EXPECT_EQ(exifTags(stripped, {"Orientation", "GPSLatitude", "Make"}).size(), 0u);
}

TEST_F(VipsImageCodecTest, DecodeIsUprightAndNeverEnlarged) {
    const auto photo = folder / "photo [1].jpg";  // brackets are no loader options
    writeSidewaysPhoto(photo, 400, 300);

    auto upright = codec.decode(photo, std::nullopt);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->width, 300);
    EXPECT_EQ(upright->height, 400);
    EXPECT_EQ(upright->bands, 3);
    // Stored: dark left half, light right half. Turned 90° clockwise, the
    // dark half is on top.
    EXPECT_LT(upright->pixel(150, 50)[0], 64);
    EXPECT_GT(upright->pixel(150, 350)[0], 192);

    auto small = codec.decode(photo, 200);
    ASSERT_TRUE(small);
    EXPECT_EQ(std::make_pair(small->width, small->height), std::make_pair(150, 200));
    auto notEnlarged = codec.decode(photo, 4000);
    ASSERT_TRUE(notEnlarged);
    EXPECT_EQ(std::make_pair(notEnlarged->width, notEnlarged->height), std::make_pair(300, 400));
}

TEST_F(VipsImageCodecTest, EachFormatWritesItsOwnBytes) {
    const auto source = folder / "source.png";
    writeFlatImage(source, 64, 48, {200, 30, 30});
    struct Case {
        ImageFormat format;
        const char* name;
        const char* loader;
    };
    for (const Case& c : {Case{ImageFormat::jpeg, "o.jpg", "Jpeg"}, Case{ImageFormat::png, "o.png", "Png"},
                          Case{ImageFormat::heic, "o.heic", "Heif"}, Case{ImageFormat::tiff, "o.tiff", "Tiff"}}) {
        const auto out = folder / c.name;
        ASSERT_EQ(codec.transcode(source, std::nullopt, {c.format, 0.7, true}, out, {}), ImageCodec::Outcome::written)
            << c.name;
        EXPECT_NE(imageLoader(out).find(c.loader), std::string::npos) << imageLoader(out);
        EXPECT_EQ(imageSize(out), std::make_pair(64, 48)) << c.name;
    }
}

TEST_F(VipsImageCodecTest, ACancelledTranscodeStopsWhileThePixelsAreWorkedOn) {
    const auto source = folder / "large.jpg";
    writeFlatImage(source, 4000, 3000, {20, 120, 220});
    std::atomic<int> asked{0};
    const std::function<bool()> cancelled = [&] {
        ++asked;
        return true;
    };
    for (const ImageFormat format : {ImageFormat::png, ImageFormat::jpeg}) {
        asked = 0;
        EXPECT_EQ(codec.transcode(source, std::nullopt, {format, 0.7, true}, folder / "o", cancelled),
                  ImageCodec::Outcome::cancelled);
        EXPECT_GT(asked.load(), 0);
    }
    // The same codec goes on working once nothing cancels it.
    const std::function<bool()> never = [] { return false; };
    EXPECT_EQ(codec.transcode(source, 400, {ImageFormat::png, std::nullopt, true}, folder / "small.png", never),
              ImageCodec::Outcome::written);
    EXPECT_EQ(imageSize(folder / "small.png"), std::make_pair(400, 300));
}

TEST_F(VipsImageCodecTest, FilesThatAreNoPicturesAreUnreadable) {
    const auto text = folder / "notes.jpg";
    writeFile(text, "not a picture\n");
    EXPECT_EQ(codec.transcode(text, 100, {}, folder / "o.jpg", {}), ImageCodec::Outcome::unreadable);
    EXPECT_FALSE(codec.decode(text, std::nullopt));
    EXPECT_FALSE(codec.decode(folder / "missing.png", std::nullopt));

    const auto source = folder / "source.png";
    writeFlatImage(source, 8, 8, {1, 2, 3});
    EXPECT_EQ(codec.transcode(source, std::nullopt, {}, folder / "no-such-folder" / "o.jpg", {}),
              ImageCodec::Outcome::writeFailed);
}

TEST_F(VipsImageCodecTest, PngKeepsTransparency) {
    RasterImage image{3, 2, 4, {}};
    for (int i = 0; i < 6; ++i) image.pixels.insert(image.pixels.end(), {10, 20, 30, static_cast<uint8_t>(i * 50)});
    const auto bytes = codec.encodePNG(image);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(1, 3), "PNG");

    const auto path = folder / "cut.png";
    ASSERT_TRUE(codec.writePNG(image, path));
    auto back = codec.decode(path, std::nullopt);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, image.pixels);
    EXPECT_FALSE(codec.encodePNG(RasterImage{2, 2, 3, {1, 2, 3}}));  // pixels missing
}

}  // namespace
