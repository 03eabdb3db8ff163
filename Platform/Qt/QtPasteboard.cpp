#include "Platform/Qt/QtPasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {

std::vector<std::uint8_t> bytesOf(const QByteArray& data) {
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                     reinterpret_cast<const std::uint8_t*>(data.constData()) + data.size());
}

std::optional<std::vector<std::uint8_t>> pngFromTIFF(const QByteArray& tiff) {
    QImage image;
    if (!image.loadFromData(tiff, "TIFF") || image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty()) return std::nullopt;
    return bytesOf(png);
}

}  // namespace

PasteboardContents QtPasteboard::contentsOf(const QMimeData& data) {
    PasteboardContents out;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile()) {
                const QString path = url.toLocalFile();
                if (!path.isEmpty()) out.urls.push_back(URL::fileURL(path.toStdString()));
                continue;
            }
            if (auto parsed = URL::parse(url.toString(QUrl::FullyEncoded).toStdString())) out.urls.push_back(*parsed);
        }
    }
    if (data.hasFormat("image/png")) {
        const QByteArray png = data.data("image/png");
        if (!png.isEmpty()) out.png = bytesOf(png);
    } else if (data.hasFormat("image/tiff")) {
        out.png = pngFromTIFF(data.data("image/tiff"));
    }
    if (data.hasText()) out.text = data.text().toStdString();
    return out;
}

QMimeData* QtPasteboard::mimeDataFor(const PasteboardContents& contents) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& url : contents.urls) {
        if (auto path = url.filePath())
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path->string())));
        else
            urls.push_back(QUrl(QString::fromStdString(url.absoluteString()), QUrl::StrictMode));
    }
    if (!urls.isEmpty()) data->setUrls(urls);
    if (contents.png)
        data->setData("image/png", QByteArray(reinterpret_cast<const char*>(contents.png->data()), static_cast<qsizetype>(contents.png->size())));
    if (contents.text) data->setText(QString::fromStdString(*contents.text));
    return data;
}

PasteboardContents QtPasteboard::contents() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? contentsOf(*data) : PasteboardContents{};
}

void QtPasteboard::write(const PasteboardContents& contents) {
    QGuiApplication::clipboard()->setMimeData(mimeDataFor(contents), QClipboard::Clipboard);
}
