#include "Platform/Qt/QtThumbnails.h"

#include "Platform/EngineUnavailable.h"
#include "Platform/PdfDocuments.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>
#include <QThreadPool>

#include <algorithm>
#include <cstring>

namespace {

std::optional<RasterImage> rasterOf(const QImage& source) {
    if (source.isNull()) return std::nullopt;
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    RasterImage out{image.width(), image.height(), 4, {}};
    out.pixels.resize(out.rowBytes() * static_cast<std::size_t>(out.height));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.rowBytes(), image.constScanLine(y),
                    out.rowBytes());
    return out;
}

QSize fitted(QSize size, std::int64_t pixels) {
    const int longer = std::max(size.width(), size.height());
    if (longer <= pixels || longer <= 0) return size;
    const double scale = static_cast<double>(pixels) / longer;
    return QSize(std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale)));
}

std::optional<RasterImage> picture(const QString& path, std::int64_t pixels) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    if (size.isValid()) reader.setScaledSize(fitted(size, pixels));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    const int longer = std::max(image.width(), image.height());
    if (longer > pixels)
        image = image.scaled(QSize(static_cast<int>(pixels), static_cast<int>(pixels)), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return rasterOf(image);
}

// The first page fitted into `pixels`; none when the file cannot be read or
// the PDF engine is unavailable (the caller then shows the type's icon).
std::optional<RasterImage> pdfFirstPage(PdfDocuments& pdfs, const std::filesystem::path& path, std::int64_t pixels) {
    try {
        const std::unique_ptr<PdfDocument> document = pdfs.open(path);
        if (!document || document->pageCount() < 1) return std::nullopt;
        const std::optional<Size> size = document->pageSize(0);
        const double longer = size ? std::max(size->width, size->height) : 0;
        if (longer <= 0) return std::nullopt;
        return document->renderPage(0, static_cast<double>(pixels) / longer);
    } catch (const EngineUnavailable&) {
        return std::nullopt;
    }
}

}  // namespace

QtThumbnails::QtThumbnails(PdfDocuments& pdfs) : pdfs_(pdfs), pool_(std::make_unique<QThreadPool>()) {
    pool_->setMaxThreadCount(2);
}

QtThumbnails::~QtThumbnails() { pool_->waitForDone(); }

void QtThumbnails::request(const std::filesystem::path& path, std::int64_t pixels,
                           std::function<void(std::optional<RasterImage>)> completion) {
    pool_->start([this, path, pixels, completion = std::move(completion)] {
        const QString file = QString::fromStdString(path.string());
        const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
        std::optional<RasterImage> image;
        if (type.inherits("application/pdf"))
            image = pdfFirstPage(pdfs_, path, pixels);
        else
            image = picture(file, pixels);
        if (image) {
            completion(std::move(image));
            return;
        }
        // Theme icons are pixmaps: make them on the GUI thread.
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app) {
            completion(std::nullopt);
            return;
        }
        QMetaObject::invokeMethod(
            app,
            [type, pixels, completion] {
                QIcon icon = QIcon::fromTheme(type.iconName());
                if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
                const int side = static_cast<int>(pixels);
                completion(icon.isNull() ? std::nullopt : rasterOf(icon.pixmap(QSize(side, side)).toImage()));
            },
            Qt::QueuedConnection);
    });
}
