#pragma once

// The ruler on which a countdown length is picked: tick marks for fixed
// minute values on the square-law scale of RulerSupport and an accent marker
// at the current value. A press or drag anywhere sets the value (never below
// 15 s), and the ruler takes the press, the drag and the release; Up/Right
// and Down/Left step it by a minute. It keeps no value of its own: it reads
// and writes the one its owner binds.
//
// Assistive technology sees one adjustable element "Duration" whose value is
// the clock text of the length ("5:00") and whose increase and decrease
// actions step it by a minute.

#include "UI/Components/AdjustableElement.h"

#include <QWidget>

#include <functional>

class RulerSlider : public QWidget, public AdjustableElement {
    Q_OBJECT

public:
    RulerSlider(std::function<double()> seconds, std::function<void(double)> setSeconds, QWidget* parent = nullptr);

    // What a press at `x` points from the left edge sets.
    double secondsAt(double x) const;
    // The adjustments of the keys and of assistive technology: ±60 s, snapped, at least 15 s.
    void increment();
    void decrement();
    // Re-reads the bound value (the marker and the accessible value follow it).
    void refresh();

    QString accessibilityLabel() const override;
    QString accessibilityValue() const override;
    void accessibilityIncrement() override { increment(); }
    void accessibilityDecrement() override { decrement(); }

    static constexpr double minimumSeconds = 15;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void write(double seconds);

    std::function<double()> seconds_;
    std::function<void(double)> setSeconds_;
};
