#pragma once

// The first-run window's look: the desktop's own text styles and colours
// (not the island's design tokens), with sizes of the usual text styles.

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace OnboardingStyle {

inline constexpr double largeTitleSize = 26;
inline constexpr double titleSize = 22;
inline constexpr double bodySize = 13;
inline constexpr double calloutSize = 12;
inline constexpr double captionSize = 10;

QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);

QColor accent(const QWidget* widget);
// Secondary text: the window's text colour, faded.
QColor secondary(const QWidget* widget);
QColor green();
QColor orange();
QColor pink();

// Sets a label's (or any widget's) text colour.
void setTextColor(QWidget* widget, const QColor& color);

}  // namespace OnboardingStyle
