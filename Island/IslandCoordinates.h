#pragma once

// Where the island's bottom-left geometry (y up: window coordinates with the
// origin at the window's bottom left, screen coordinates with the origin at the
// primary screen's bottom left) meets Qt's top-left coordinates (y down).
// Every conversion goes through flip().

#include "IslandCore/Foundation/Geometry.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

class QScreen;

namespace IslandCoordinates {

// Turns bottom-left coordinates of an area `height` tall into top-left ones,
// and back (the transform is its own inverse).
QTransform flip(double height);

QRectF toQt(const Rect& rect, double height);
Rect fromQt(const QRectF& rect, double height);
// The path as drawn in top-left coordinates.
QPainterPath toQt(const Path& path, double height);
// The path in its own (bottom-left) coordinates, for painters already flipped.
QPainterPath painterPath(const Path& path);

// Global coordinates: Qt's virtual desktop against bottom-left screen
// coordinates, whose height is measured from the primary screen's bottom edge.
double primaryScreenBottom();
Rect screenFrame(const QScreen& screen);
QRect toGlobal(const Rect& screenRect);

}  // namespace IslandCoordinates
