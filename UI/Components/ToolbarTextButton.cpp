#include "UI/Components/ToolbarTextButton.h"

#include "UI/DesignTokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kHorizontalPadding = 8;
constexpr double kVerticalPadding = 3;
}  // namespace

ToolbarTextButton::ToolbarTextButton(const QString& title, std::function<void()> action, QWidget* parent) :
    HoverButton(std::move(action), parent) {
    setText(title);
    setFont(DesignTokens::Typography::caption());
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToolbarTextButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding)),
            int(std::ceil(metrics.height() + 2 * kVerticalPadding))};
}

void ToolbarTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isHovering() ? DesignTokens::Palette::controlHover : DesignTokens::Palette::control);
    const QRectF bounds(rect());
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.setPen(DesignTokens::Palette::primaryText);
    painter.setFont(font());
    painter.drawText(bounds, Qt::AlignCenter, text());
}
