#include "Platform/Qt/QtArtworkDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstring>

namespace {

ArtworkImage rasterOf(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    ArtworkImage out;
    out.width = rgba.width();
    out.height = rgba.height();
    const size_t row = static_cast<size_t>(out.width) * 4;
    out.rgba.resize(row * static_cast<size_t>(out.height));
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(out.rgba.data() + row * static_cast<size_t>(y), rgba.constScanLine(y), row);
    return out;
}

}  // namespace

void QtArtworkDecoder::decode(std::vector<uint8_t> bytes, Completion completion) {
    worker_.post([bytes = std::move(bytes), completion = std::move(completion)] {
        auto result = decodeNow(bytes);
        if (completion) completion(std::move(result));
    });
}

std::optional<DecodedArtwork> QtArtworkDecoder::decodeNow(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return std::nullopt;
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Scaled before the orientation is applied: the longer side is the same either way.
    const QSize full = reader.size();
    if (full.isValid() && std::max(full.width(), full.height()) > kMaxThumbnailSide)
        reader.setScaledSize(
            full.scaled(kMaxThumbnailSide, kMaxThumbnailSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (std::max(image.width(), image.height()) > kMaxThumbnailSide)  // a format that did not report its size
        image = image.scaled(kMaxThumbnailSide, kMaxThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    DecodedArtwork out;
    out.thumbnail = rasterOf(image);

    QImage sample(kSampleSide, kSampleSide, QImage::Format_RGBA8888_Premultiplied);
    sample.fill(Qt::transparent);
    {
        QPainter painter(&sample);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, kSampleSide, kSampleSide), image);
    }
    const size_t row = static_cast<size_t>(kSampleSide) * 4;
    out.sample.resize(row * static_cast<size_t>(kSampleSide));
    for (int y = 0; y < kSampleSide; ++y)
        std::memcpy(out.sample.data() + row * static_cast<size_t>(y), sample.constScanLine(y), row);
    return out;
}
