#pragma once

// Symbols by name. Features store and pass symbol names ("bell.fill",
// "timer", …); this table maps each name to an icon of the bundled SVG set
// (UI/Components/Symbols, drawn for Korvid), and every name it does not know
// to one fallback icon. Adding a name is one line in SymbolTable.cpp (plus an
// SVG file when no existing icon fits).
//
// Symbols are sized like text: `pointSize` is the size of the font the
// symbol stands in for, and the icon fills a square a little taller than it.
// The icons are single-colour and drawn in the colour asked for.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace SymbolTable {

// Whether the table knows the name (if not, the fallback icon is drawn).
bool contains(std::string_view name);
// Every name the table knows, sorted.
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
