#pragma once

// The tray icon's emblem, 18 × 18 points: a tall shape with a solid left half
// and a half-transparent right half, a cross bar, a short stem and a round
// foot. It is drawn in one colour and only its opacity varies, like a
// template image; Linux trays do not tint icons, so the caller picks the
// colour (the palette's window text colour by default).

#include <QColor>
#include <QIcon>
#include <QImage>

namespace MenuBarIcon {

inline constexpr int kPoints = 18;

// The emblem at `scale` device pixels per point, on a transparent background.
QImage image(double scale, const QColor& color);

// Icon with 1× and 2× images in the given colour.
QIcon make(const QColor& color);
QIcon make();

}  // namespace MenuBarIcon
