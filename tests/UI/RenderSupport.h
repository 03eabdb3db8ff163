#pragma once

// Views drawn offscreen for tests: the widget and its children, without the
// window background, over a background of the test's choice. With
// KORVID_VIEW_PNG_DIR set, save() also writes pictures there as PNG files
// for a person to look at.

#include <QColor>
#include <QImage>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace RenderSupport {

inline QImage render(QWidget& widget, const QColor& background = Qt::transparent) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The same at `scale` device pixels per point, laid out first; the image
// keeps the ratio, so at() reads it in points.
inline QImage render(QWidget& widget, const QColor& background, double scale) {
    if (widget.layout()) widget.layout()->activate();
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The colour at a point given in points.
inline QColor at(const QImage& image, double x, double y) {
    const double scale = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

// Saves the picture as <name>.png when KORVID_VIEW_PNG_DIR names a folder.
inline void save(const QImage& image, const std::string& name) {
    if (const char* folder = std::getenv("KORVID_VIEW_PNG_DIR"); folder && *folder)
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// The strongest alpha in the columns [from, to).
inline int maxAlphaInColumns(const QImage& image, int from, int to) {
    int best = 0;
    for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
        for (int y = 0; y < image.height(); ++y) best = std::max(best, qAlpha(image.pixel(x, y)));
    return best;
}

}  // namespace RenderSupport
