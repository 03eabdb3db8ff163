#include "Features/Profiles/ProfileViewSupport.h"

#include "UI/LabelSupport.h"

#include <QLabel>
#include <QToolButton>

namespace ProfileViewSupport {

QColor secondaryColor(const QWidget* widget) {
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

void makeSecondary(QLabel* label) { LabelSupport::setTextColor(label, secondaryColor(label)); }

void makeCaption(QLabel* label) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    makeSecondary(label);
}

QToolButton* symbolButton(std::string_view symbol, const QString& accessibleName, QWidget* parent, double pointSize) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolTable::icon(symbol, pointSize));
    const int side = static_cast<int>(SymbolTable::boxSize(pointSize));
    button->setIconSize(QSize(side, side));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace ProfileViewSupport
