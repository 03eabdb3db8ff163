#pragma once

// Small pieces the profile views share: the secondary text style and
// borderless symbol buttons (symbol icons: SymbolTable::icon). Texts come from UI/LabelSupport.

#include "UI/Components/SymbolTable.h"

#include <QColor>
#include <QIcon>
#include <QString>

#include <string_view>

class QLabel;
class QToolButton;
class QWidget;

namespace ProfileViewSupport {

// Dims a label to the secondary text colour of its palette.
void makeSecondary(QLabel* label);
void makeCaption(QLabel* label);
QColor secondaryColor(const QWidget* widget);

// A borderless button showing a symbol, with an accessible name.
QToolButton* symbolButton(std::string_view symbol, const QString& accessibleName, QWidget* parent,
                          double pointSize = 12);

}  // namespace ProfileViewSupport
