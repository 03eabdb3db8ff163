#include "UI/Components/IconButton.h"

#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QPainter>

IconButton::IconButton(std::string systemImage, const QString& label, const QColor& tint, std::function<void()> action,
                       QWidget* parent)
    : HoverButton(std::move(action), parent), systemImage_(std::move(systemImage)), tint_(tint) {
    setFixedSize(diameter, diameter);
    setLabel(label);
}

void IconButton::setSystemImage(std::string systemImage) {
    systemImage_ = std::move(systemImage);
    update();
}

void IconButton::setLabel(const QString& label) {
    setToolTip(label);
    setAccessibleName(label);
}

void IconButton::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isHovering() ? DesignTokens::Palette::controlHover : DesignTokens::Palette::control);
    painter.drawEllipse(QRectF(rect()));
    SymbolTable::paint(painter, QRectF(rect()), systemImage_, symbolSize, tint_);
}
