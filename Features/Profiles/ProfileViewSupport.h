#pragma once

// Small pieces the profile views share: localised texts, the secondary text
// style, symbol icons and borderless symbol buttons.

#include <QColor>
#include <QIcon>
#include <QString>

#include <string>
#include <string_view>

class QLabel;
class QToolButton;
class QWidget;

namespace ProfileViewSupport {

// A user-visible text looked up with its English wording as the key.
QString text(std::string_view english);
// "Priority %d" and the like, looked up and then filled.
QString text(std::string_view english, long long number);
QString fromStd(const std::string& text);

// Dims a label to the secondary text colour of its palette.
void makeSecondary(QLabel* label);
void makeCaption(QLabel* label);
QColor secondaryColor(const QWidget* widget);

QIcon symbolIcon(std::string_view symbol, double pointSize = 12);
// A borderless button showing a symbol, with an accessible name.
QToolButton* symbolButton(std::string_view symbol, const QString& accessibleName, QWidget* parent, double pointSize = 12);

}  // namespace ProfileViewSupport
