#include "Island/PassthroughOverlay.h"

#include <QRegion>

PassthroughOverlay::PassthroughOverlay(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (content_) content_->setParent(this);
    refresh();
}

void PassthroughOverlay::setHitRects(HitRects provider) {
    provider_ = provider ? std::move(provider) : [] { return std::vector<QRectF>{}; };
    refresh();
}

void PassthroughOverlay::setShownArea(ShownArea provider) {
    shown_ = std::move(provider);
    refresh();
}

void PassthroughOverlay::refresh() {
    rects_ = provider_();
    QRegion region;
    for (const QRectF& r : rects_) region += r.toAlignedRect();
    // A widget with an empty mask counts as unmasked, so "nowhere" needs the attribute.
    setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
    // What is drawn beside the buttons is kept too; within the window's input
    // shape it lies only over the buttons' own widgets.
    if (shown_)
        for (const QPainterPath& shape : shown_())
            region += QRegion(shape.toFillPolygon().toPolygon(), Qt::WindingFill);
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
}

void PassthroughOverlay::resizeEvent(QResizeEvent*) {
    if (content_) content_->setGeometry(rect());
}
