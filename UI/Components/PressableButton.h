#pragma once

// A button with a pressed feel: while held it shrinks to 86 % about its
// centre and springs back on release (response 0.25 s, damping 0.6), and a
// disabled one is drawn at 35 % opacity. Subclasses draw their content in
// paintContent() and get the scale and opacity applied around it.

#include "UI/Components/HoverButton.h"

class QVariantAnimation;

class PressableButton : public HoverButton {
    Q_OBJECT

public:
    explicit PressableButton(std::function<void()> action, QWidget* parent = nullptr);

    // The scale drawn now: 1 at rest, 0.86 fully pressed.
    double pressScale() const { return scale_; }
    // Opacity of the whole button while disabled.
    virtual double disabledOpacity() const { return 0.35; }

    static constexpr double pressedScale = 0.86;

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void paintContent(QPainter& painter) = 0;

private:
    void animateTo(double scale);

    double scale_ = 1;
    QVariantAnimation* animation_;
};
