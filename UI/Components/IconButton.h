#pragma once

// A round symbol button: the symbol in the system font's size 11, semibold,
// in its tint, centred on a 22-point circle filled with the control colour,
// or the hover colour while the pointer is over it. The label is its tooltip
// and accessible name. It never takes the keyboard focus.

#include "UI/Components/HoverButton.h"

#include <QColor>

#include <functional>
#include <string>

class IconButton : public HoverButton {
    Q_OBJECT

public:
    static constexpr int diameter = 22;
    static constexpr double symbolSize = 11;

    IconButton(std::string systemImage, const QString& label, const QColor& tint, std::function<void()> action,
               QWidget* parent = nullptr);

    const std::string& systemImage() const { return systemImage_; }
    void setSystemImage(std::string systemImage);
    QString label() const { return toolTip(); }
    void setLabel(const QString& label);
    const QColor& tint() const { return tint_; }
    void setTint(const QColor& tint);
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string systemImage_;
    QColor tint_;
};
