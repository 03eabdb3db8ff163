#include "Features/Music/ModeButton.h"

#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QPainter>

ModeButton::ModeButton(std::string systemImage, const QString& label, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent), systemImage_(std::move(systemImage)) {
    setFixedSize(diameter, diameter);
    setToolTip(label);
    setAccessibleName(label);
}

void ModeButton::set(std::string systemImage, bool active) {
    if (systemImage == systemImage_ && active == active_) return;
    systemImage_ = std::move(systemImage);
    active_ = active;
    update();
}

void ModeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    const QRectF bounds(rect());
    if (active_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::Palette::controlSelected);
        painter.drawEllipse(bounds);
    }
    SymbolTable::paint(painter, bounds, systemImage_, 12,
                       active_ ? DesignTokens::Palette::accent : DesignTokens::Palette::secondaryText);
}
