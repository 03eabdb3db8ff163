#pragma once

// A transparent layer over the island that hosts views outside the outline
// (the section buttons beside the open island). It takes the pointer only
// inside the rectangles its provider lists, so a click anywhere else reaches
// the island content beneath it. The provider is asked again on refresh().

#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <vector>

class PassthroughOverlay : public QWidget {
    Q_OBJECT

public:
    // Rectangles in the overlay's own coordinates.
    using HitRects = std::function<std::vector<QRectF>()>;

    explicit PassthroughOverlay(QWidget* content, QWidget* parent = nullptr);

    void setHitRects(HitRects provider);
    // Closed shapes that the content draws beside the hit rectangles (badges
    // on buttons), in the overlay's coordinates: the overlay's mask keeps them
    // so they are drawn whole. Asked again on refresh().
    using ShownArea = std::function<std::vector<QPainterPath>()>;
    void setShownArea(ShownArea provider);
    // Asks the provider again and takes the pointer only inside its rectangles.
    void refresh();
    const std::vector<QRectF>& hitRects() const { return rects_; }

    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_;
    HitRects provider_ = [] { return std::vector<QRectF>{}; };
    ShownArea shown_;
    std::vector<QRectF> rects_;
};
