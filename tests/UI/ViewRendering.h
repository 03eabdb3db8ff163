#pragma once

// Offscreen pictures of views for the view tests. A test renders a widget
// (and its children) onto a backdrop and checks a few pixels; with
// KORVID_VIEW_PNG_DIR set, the pictures are also saved there as PNG files
// for a person to look at.

#include <QColor>
#include <QImage>
#include <QLayout>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace ViewRendering {

// The widget laid out at its current size, drawn at `scale` device pixels
// per point over `backdrop` (the island's black by default).
inline QImage render(QWidget& widget, const QColor& backdrop = Qt::black, double scale = 2) {
    if (widget.layout()) widget.layout()->activate();
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(backdrop);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Saves the picture as <name>.png when KORVID_VIEW_PNG_DIR names a folder.
inline void save(const QImage& image, const std::string& name) {
    if (const char* folder = std::getenv("KORVID_VIEW_PNG_DIR"); folder && *folder)
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// The colour at a point given in points.
inline QColor at(const QImage& image, double x, double y) {
    const double scale = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

}  // namespace ViewRendering
