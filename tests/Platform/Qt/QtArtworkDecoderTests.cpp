#include "Platform/Qt/QtArtworkDecoder.h"

#include "IslandCore/Music/ArtworkColorSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <future>

namespace {

std::vector<uint8_t> encode(const QImage& image, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    const QByteArray& data = buffer.data();
    return {data.begin(), data.end()};
}

// Puts an EXIF block with the given orientation right after the JPEG's start marker.
std::vector<uint8_t> withOrientation(std::vector<uint8_t> jpeg, uint8_t orientation) {
    const std::vector<uint8_t> exif{
        0xFF,        0xE1, 0x00, 0x22,  // APP1, 34 bytes
        'E',         'x',  'i',  'f',  0,    0,  // header
        'I',         'I',  0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,  // TIFF, little-endian, IFD at 8
        0x01,        0x00,  // one entry
        0x12,        0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,  // Orientation, SHORT, count 1
        orientation, 0x00, 0x00, 0x00,  // its value
        0x00,        0x00, 0x00, 0x00};  // no next IFD
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    return jpeg;
}

// Red on the left half, blue on the right.
QImage halves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

std::array<int, 4> pixel(const ArtworkImage& image, int64_t x, int64_t y) {
    const uint8_t* p = image.rgba.data() + (y * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool near(std::array<int, 4> actual, std::array<int, 4> expected) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(actual[i] - expected[i]) > 24) return false;
    return true;
}

TEST(QtArtworkDecoderTest, AnOrientedJpegBecomesAnUprightThumbnail) {
    auto decoded = QtArtworkDecoder::decodeNow(withOrientation(encode(halves(1000, 500), "jpg"), 6));
    ASSERT_TRUE(decoded);
    const ArtworkImage& thumb = decoded->thumbnail;
    EXPECT_EQ(thumb.width, 256);
    EXPECT_EQ(thumb.height, 512);
    EXPECT_EQ(thumb.rgba.size(), 256u * 512u * 4u);
    // Turned clockwise: the left (red) half is now on top.
    EXPECT_TRUE(near(pixel(thumb, 128, 20), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(thumb, 128, 490), {0, 0, 255, 255}));
}

TEST(QtArtworkDecoderTest, SmallImagesAreNotEnlargedAndTheSampleGivesTheColour) {
    QImage red(100, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto decoded = QtArtworkDecoder::decodeNow(encode(red, "png"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->thumbnail.width, 100);
    EXPECT_EQ(decoded->thumbnail.height, 40);
    EXPECT_EQ(pixel(decoded->thumbnail, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    ASSERT_EQ(decoded->sample.size(), 24u * 24u * 4u);
    EXPECT_EQ(ArtworkColorSupport::dominant(decoded->sample, 24, 24), (RGB{1, 0, 0}))
        << "RGBA order, stretched over the square";

    QImage clear(64, 64, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    decoded = QtArtworkDecoder::decodeNow(encode(clear, "png"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(ArtworkColorSupport::dominant(decoded->sample, 24, 24), std::nullopt);
}

TEST(QtArtworkDecoderTest, BytesThatAreNoImage) {
    EXPECT_FALSE(QtArtworkDecoder::decodeNow({}));
    EXPECT_FALSE(QtArtworkDecoder::decodeNow({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}));
    auto jpeg = encode(halves(64, 64), "jpg");
    jpeg.resize(40);
    EXPECT_FALSE(QtArtworkDecoder::decodeNow(jpeg)) << "cut short";
}

TEST(QtArtworkDecoderTest, DecodesOnItsWorkerInOrder) {
    QtArtworkDecoder decoder;
    std::vector<std::promise<std::optional<DecodedArtwork>>> results(2);
    decoder.decode(encode(halves(600, 300), "png"), [&](auto r) { results[0].set_value(std::move(r)); });
    decoder.decode({1, 2, 3}, [&](auto r) { results[1].set_value(std::move(r)); });
    auto first = results[0].get_future().get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->thumbnail.width, 512);
    EXPECT_EQ(first->thumbnail.height, 256);
    EXPECT_FALSE(results[1].get_future().get());
}

}  // namespace
