#pragma once

// The type scale and text colours of the watch editor window, an ordinary
// desktop window in the desktop's own palette (not the island's black).

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace WatchEditorStyle {

inline QFont font(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

inline QFont title2() { return font(19, QFont::DemiBold); }
inline QFont title3() { return font(17, QFont::Normal); }
inline QFont headline() { return font(13, QFont::DemiBold); }
inline QFont caption() { return font(11); }
inline QFont caption2() { return font(10); }

// The palette's text at the weight of secondary text.
inline QColor secondary(const QWidget* widget) {
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.6f);
    return color;
}

// Draws a widget's text in `color`, on whatever it lies (a label takes
// its text role from its parent's background: window, button or list).
inline void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

// A label in `font` and, when `secondaryStyle`, the secondary colour.
inline QLabel* label(const QString& text, const QFont& font, bool secondaryStyle, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    if (secondaryStyle) setTextColor(label, secondary(parent));
    return label;
}

}  // namespace WatchEditorStyle
