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

// What a colour says, on the island's black.
inline const QColor success = QColor(52, 199, 89);
inline const QColor successHover = QColor(64, 214, 103);
inline const QColor warning = QColor(255, 149, 0);
inline const QColor destructive = QColor(255, 59, 48);
// A count badge over a tile.
inline const QColor badge = QColor::fromRgbF(1.0f, 0.0f, 0.0f, 0.7f);
// Hues without a meaning of their own: the break of a focus timer, a tint
// that has no colour, a calendar without a colour.
inline const QColor green = QColor(48, 209, 88);
inline const QColor pink = QColor(255, 45, 85);
inline const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
// The coding assistant's mark while it works.
inline const QColor assistant = QColor::fromRgbF(0.85f, 0.47f, 0.34f, 1.0f);
// The default trim colour a user has not chosen.
inline const QColor trim = QColor::fromHsvF(0.93f, 0.45f, 1.0f, 1.0f);

// Panels floating beside the island, and the dimming under a modal layer.
inline const QColor panel = QColor::fromRgbF(0.09f, 0.09f, 0.10f, 0.92f);
inline const QColor panelOpaque = QColor(24, 24, 26);
inline const QColor popup = QColor::fromRgbF(0.15f, 0.15f, 0.15f, 0.9f);

// White or black at opacity `alpha` (hairlines, shadows, scrims).
inline QColor white(float alpha) { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, alpha); }
inline QColor black(float alpha) { return QColor::fromRgbF(0.0f, 0.0f, 0.0f, alpha); }
inline const QColor hairline = white(0.12f);

// The weather symbols, by what they show.
namespace Weather {
inline const QColor sun = QColor(255, 204, 0);
inline const QColor moon = QColor(255, 236, 170);
inline const QColor rain = QColor(120, 190, 255);
inline const QColor storm = QColor(255, 214, 10);
inline const QColor snow = QColor(230, 240, 255);
inline const QColor cloud = QColor(235, 235, 240);
}  // namespace Weather

}  // namespace Palette

// Colours of the settings window and menus, which are drawn in the desktop's
// light widget style rather than on the island's black.
namespace FormPalette {

inline const QColor success = QColor(0x28, 0xA7, 0x45);
inline const QColor warning = QColor(0xE6, 0x7E, 0x00);
inline const QColor destructive = QColor(0xD7, 0x26, 0x1E);
// The page symbols of the settings window's sidebar.
inline const QColor symbol = QColor(0x3A, 0x7B, 0xD5);
// Symbols in menus.
inline const QColor menuSymbol = QColor(60, 60, 60);

}  // namespace FormPalette

// Fonts are built on each call from the application's default family (Linux
// has no rounded system design), so they follow a font set after start-up.
// The display sizes are meant for clocks and counters: they rely on the
// default UI fonts' tabular digits so readouts do not shift as digits change.
namespace Typography {

QFont title();  // 13 pt, semibold
QFont body();  // 12 pt, regular
QFont caption();  // 11 pt, medium
QFont display();  // 34 pt, semibold, monospaced digits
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
