#include "UI/Components/ToolbarTextButton.h"

#include "UI/DesignTokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ToolbarTextButton::ToolbarTextButton(const QString& title, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent) {
    setText(title);
    setFont(DesignTokens::Typography::caption());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToolbarTextButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2 * horizontalPadding,
            static_cast<int>(std::ceil(metrics.height())) + 2 * verticalPadding};
}

void ToolbarTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isHovering() ? DesignTokens::Palette::controlHover : DesignTokens::Palette::control);
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setPen(DesignTokens::Palette::primaryText);
    painter.setFont(font());
    painter.drawText(capsule, Qt::AlignCenter, text());
}
