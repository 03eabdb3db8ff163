#include "Island/IslandCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace IslandCoordinates {

QTransform flip(double height) { return QTransform(1, 0, 0, -1, 0, height); }

QRectF toQt(const Rect& rect, double height) {
    const Rect r = rect.standardized();
    return flip(height).mapRect(QRectF(r.minX(), r.minY(), r.width(), r.height()));
}

Rect fromQt(const QRectF& rect, double height) {
    const QRectF r = flip(height).mapRect(rect.normalized());
    return Rect(r.x(), r.y(), r.width(), r.height());
}

QPainterPath painterPath(const Path& path) {
    QPainterPath result;
    for (const Path::Element& e : path.elements) {
        const QPointF p0(e.points[0].x, e.points[0].y);
        switch (e.type) {
        case Path::ElementType::moveTo: result.moveTo(p0); break;
        case Path::ElementType::lineTo: result.lineTo(p0); break;
        case Path::ElementType::quadCurveTo: result.quadTo(p0, QPointF(e.points[1].x, e.points[1].y)); break;
        case Path::ElementType::closeSubpath: result.closeSubpath(); break;
        }
    }
    return result;
}

QPainterPath toQt(const Path& path, double height) { return flip(height).map(painterPath(path)); }

double primaryScreenBottom() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return 0;
    const QRect g = primary->geometry();
    return g.y() + g.height();
}

Rect screenFrame(const QScreen& screen) { return fromQt(QRectF(screen.geometry()), primaryScreenBottom()); }

QRect toGlobal(const Rect& screenRect) {
    const QRectF r = toQt(screenRect, primaryScreenBottom());
    return QRect(static_cast<int>(std::lround(r.x())), static_cast<int>(std::lround(r.y())),
                 static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height())));
}

}  // namespace IslandCoordinates
