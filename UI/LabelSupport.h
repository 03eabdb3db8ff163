#pragma once

// Small helpers the views share for their texts: a label in a font and a
// colour, recolouring one, and the application's localised strings as
// QString.

#include "IslandCore/Foundation/Date.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace LabelSupport {

// A new label drawn in `font` and `color` (its palette's window text).
QLabel* makeLabel(const QFont& font, const QColor& color, QWidget* parent = nullptr);

// Changes the colour a label draws its text in.
void setTextColor(QLabel* label, const QColor& color);

// The localised text for an English key, from the application's table.
QString localized(std::string_view englishKey);

// The same with each "%@" of the text filled, in order, with the arguments
// (a missing argument leaves its "%@" as it stands).
QString localized(std::string_view englishKey, std::initializer_list<QString> arguments);

// A text that counts `count` things, from the English keys of its forms for
// one thing and for any other count ("%d item", "%d items";
// AppResources::localizedCount).
QString localizedCount(std::string_view oneKey, std::string_view otherKey, std::int64_t count);

// The ICU locale of the views' texts: LocaleID::forICU of QLocale()'s name,
// so the C locale reads as English with a 24-hour clock.
std::string localeID();

// When `moment` happens, for a line of text: its time of day in the locale's
// short style without seconds, with the day named when it is not today
// ("21:51", "Fri 21:51"; MomentText::shortTime in the session's time zone).
std::string shortTime(Date moment, Date now);

// UTF-8 to QString.
inline QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace LabelSupport
