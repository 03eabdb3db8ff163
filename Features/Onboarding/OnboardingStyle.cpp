#include "Features/Onboarding/OnboardingStyle.h"

#include "UI/DesignTokens.h"

#include <QApplication>
#include <QWidget>

namespace OnboardingStyle {

QFont font(double pixelSize, QFont::Weight weight) {
    QFont f = QApplication::font();
    f.setPixelSize(static_cast<int>(pixelSize));
    f.setWeight(weight);
    return f;
}

QColor accent(const QWidget* widget) {
    return (widget ? widget->palette() : QApplication::palette()).color(QPalette::Highlight);
}

QColor secondary(const QWidget* widget) {
    QColor c = (widget ? widget->palette() : QApplication::palette()).color(QPalette::WindowText);
    c.setAlphaF(0.55f);
    return c;
}

QColor green() { return DesignTokens::Palette::success; }
QColor orange() { return DesignTokens::Palette::warning; }
QColor pink() { return DesignTokens::Palette::pink; }

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

}  // namespace OnboardingStyle
