#pragma once

// The tray icon's emblem, 18 × 18 points: a tall shape with a solid left half
// and a half-transparent right half, a cross bar, a short stem and a round
// foot. It is drawn in one colour and only its opacity varies, like a
// template image. Linux trays do not tint icons and do not say what colour
// their panel is, so the tray's icon is the emblem in white with a dark rim:
// it reads on a dark panel and on a light one.

#include <QColor>
#include <QIcon>
#include <QImage>

namespace MenuBarIcon {

inline constexpr int kPoints = 18;

// The emblem at `scale` device pixels per point, on a transparent background.
QImage image(double scale, const QColor& color);

// The tray's emblem: white with a dark rim one point wide.
QImage trayImage(double scale);

// The tray's icon, with 1× and 2× images.
QIcon make();

}  // namespace MenuBarIcon
