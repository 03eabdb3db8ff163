#include "Features/Timers/CircleButton.h"

#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QPainter>

CircleButton::CircleButton(std::string systemImage, const QString& label, bool prominent, std::function<void()> action,
                           QWidget* parent)
    : PressableButton(std::move(action), parent), prominent_(prominent) {
    setFixedSize(diameter(), diameter());
    setSymbol(std::move(systemImage), label);
}

void CircleButton::setSymbol(std::string systemImage, const QString& label) {
    systemImage_ = std::move(systemImage);
    setToolTip(label);
    setAccessibleName(label);
    update();
}

void CircleButton::paintContent(QPainter& painter) {
    const QRectF bounds(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(prominent_
                         ? DesignTokens::Palette::accent
                         : (isHovering() ? DesignTokens::Palette::controlHover : DesignTokens::Palette::control));
    painter.drawEllipse(bounds);
    SymbolTable::paint(painter, bounds, systemImage_, prominent_ ? 15 : 12,
                       prominent_ ? QColor(Qt::black) : DesignTokens::Palette::primaryText);
}
