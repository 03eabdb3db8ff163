#pragma once

// Symbols by name. Features store and pass symbol names ("bell.fill",
// "timer", …), and so do the local API's clients; this table maps each name
// to an icon of the bundled SVG set (UI/Components/Symbols, drawn for
// Korvid). A name the table lacks draws its nearest variant the table has
// (see nearest()); any other name draws one fallback icon, a dashed square.
// Adding a name is one line in SymbolTable.cpp (plus an SVG file when no
// existing icon fits).
//
// Symbols are sized like text: `pointSize` is the size of the font the
// symbol stands in for, and the icon fills a square a little taller than it.
// The icons are single-colour and drawn in the colour asked for.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace SymbolTable {

// The table's name whose icon is drawn for `name`: the name itself when the
// table has it, else its nearest variant that the table has. The variants
// are the name's stem (the name less a final ".fill", then less a final
// ".circle") with or without ".circle" and ".fill", tried with the other
// fill first, then the other ring, then both changed:
//   "hammer.fill" → "hammer", "checkmark.circle" → "checkmark.circle.fill",
//   "bell.circle" → "bell" (no "bell.circle.fill"), "house" → "house.fill".
// None when no variant is there either: the fallback is drawn.
std::optional<std::string_view> nearest(std::string_view name);
// Whether a real icon is drawn for the name (if not, the fallback is).
bool contains(std::string_view name);
// Every name the table has, sorted.
std::vector<std::string> names();
// The resource path of the icon drawn for the name.
QString iconPath(std::string_view name);
QString fallbackPath();

// Side of the square a symbol of `pointSize` fills, in points.
double boxSize(double pointSize);

// The symbol in `color`, `boxSize(pointSize)` points square, for a device
// pixel ratio. Images are cached.
QImage image(std::string_view name, double pointSize, const QColor& color, double devicePixelRatio);

// The symbol as an icon, sharp at 1× and 2× device pixels; without a colour,
// in the application palette's text colour.
QIcon icon(std::string_view name, double pointSize, const QColor& color);
QIcon icon(std::string_view name, double pointSize);

// Draws the symbol centred in `rect`.
void paint(QPainter& painter, const QRectF& rect, std::string_view name, double pointSize, const QColor& color);

}  // namespace SymbolTable
