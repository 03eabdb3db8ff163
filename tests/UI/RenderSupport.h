#pragma once

// Views drawn offscreen for tests: the widget and its children, without the
// window background, over a background of the test's choice.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace RenderSupport {

inline QImage render(QWidget& widget, const QColor& background = Qt::transparent) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The strongest alpha in the columns [from, to).
inline int maxAlphaInColumns(const QImage& image, int from, int to) {
    int best = 0;
    for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
        for (int y = 0; y < image.height(); ++y) best = std::max(best, qAlpha(image.pixel(x, y)));
    return best;
}

}  // namespace RenderSupport
