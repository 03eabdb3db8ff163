#pragma once

// The island's look in one place: colours, type scale and the standard spring.
// Views never write a literal colour, font size or spring where a token exists.
//
// The island is a black panel; its text and control colours are white at
// different opacities ("white at opacity x" is white with alpha x, nothing
// mixed in). Geometry and font sizes are in points, and one point is one
// device-independent pixel, so fonts are sized in pixels, not in Qt's
// DPI-scaled point sizes.

#include <QColor>
#include <QFont>

#include <cmath>
#include <numbers>

namespace DesignTokens {

namespace Palette {

inline const QColor primaryText = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 1.0f);
inline const QColor secondaryText = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.62f);
inline const QColor tertiaryText = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.38f);
// Resting fill of buttons, tracks and chips.
inline const QColor control = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.09f);
// Fill under the pointer.
inline const QColor controlHover = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.16f);
// Fill of the chosen item.
inline const QColor controlSelected = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.24f);
// Amber, given as sRGB components (not a hue/saturation colour).
inline const QColor accent = QColor::fromRgbF(1.0f, 0.72f, 0.30f, 1.0f);

}  // namespace Palette

// Fonts are built on each call from the application's default family (Linux
// has no rounded system design), so they follow a font set after start-up.
// The display sizes are meant for clocks and counters: they rely on the
// default UI fonts' tabular digits so readouts do not shift as digits change.
namespace Typography {

QFont title();         // 13 pt, semibold
QFont body();          // 12 pt, regular
QFont caption();       // 11 pt, medium
QFont display();       // 34 pt, semibold, monospaced digits
QFont displaySmall();  // 26 pt, semibold, monospaced digits

}  // namespace Typography

namespace Motion {

// A spring described by its feel: `response` is the period in seconds of the
// undamped spring, `dampingFraction` the ratio to critical damping. With
// mass 1 it is the physical spring of stiffness (2π / response)² and damping
// 2 × dampingFraction × √stiffness.
struct Spring {
    double response = 0;
    double dampingFraction = 0;
    double blendDuration = 0;

    constexpr double stiffness() const {
        const double angular = 2.0 * std::numbers::pi / response;
        return angular * angular;
    }
    double damping() const { return 2.0 * dampingFraction * std::sqrt(stiffness()); }
};

// The standard spring of views (satellite buttons, shelf).
inline constexpr Spring viewSpring{0.35, 0.8, 0.0};

// Stiffness of the island outline morph: (2π / 0.35)², the mass-1 spring that
// moves like `viewSpring`, so the drawn outline and the views inside it move
// together. Pair it with `viewSpring.damping()`.
inline constexpr double springStiffness = 322.27279677026473;

static_assert(viewSpring.stiffness() == springStiffness);

}  // namespace Motion

}  // namespace DesignTokens
