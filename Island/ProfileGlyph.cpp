#include "Island/ProfileGlyph.h"

#include "Services/Shell/AppResources.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr double kHorizontalMargin = 6;
constexpr double kVerticalMargin = 3;
}  // namespace

ProfileGlyph::ProfileGlyph(std::function<void()> action, QWidget* parent) : HoverButton(std::move(action), parent) {
    set("circle.grid.2x2", std::nullopt, false);
}

void ProfileGlyph::set(const std::string& symbol, const std::optional<std::string>& profileName, bool highlighted) {
    symbol_ = symbol;
    highlighted_ = highlighted;
    QString label = QString::fromStdString(AppResources::localized("Profile"));
    if (profileName) label += QStringLiteral(": ") + QString::fromStdString(*profileName);
    setToolTip(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSize ProfileGlyph::sizeHint() const {
    const double side = SymbolTable::boxSize(symbolSize);
    return {int(std::ceil(side + 2 * kHorizontalMargin)), int(std::ceil(side + 2 * kVerticalMargin))};
}

void ProfileGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlighted_   ? DesignTokens::Palette::accent
                     : isHovering() ? DesignTokens::Palette::controlHover
                                    : DesignTokens::Palette::control);
    const QRectF capsule(rect());
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    SymbolTable::paint(painter, capsule, symbol_, symbolSize,
                       highlighted_ ? QColor(Qt::black) : DesignTokens::Palette::secondaryText);
}
