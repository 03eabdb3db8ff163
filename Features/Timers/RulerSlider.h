#pragma once

// The ruler on which a countdown length is picked: tick marks for fixed
// minute values on the square-law scale of RulerSupport and an accent marker
// at the current value. A press or drag anywhere sets the value (never below
// 15 s); Up/Right and Down/Left step it by a minute. It keeps no value of its
// own: it reads and writes the one its owner binds.

#include <QWidget>

#include <functional>

class RulerSlider : public QWidget {
    Q_OBJECT

public:
    RulerSlider(std::function<double()> seconds, std::function<void(double)> setSeconds, QWidget* parent = nullptr);

    // What a press at `x` points from the left edge sets.
    double secondsAt(double x) const;
    // The accessibility adjustments: ±60 s, snapped, at least 15 s.
    void increment();
    void decrement();
    // Re-reads the bound value (the marker and the accessible value follow it).
    void refresh();

    static constexpr double minimumSeconds = 15;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void write(double seconds);

    std::function<double()> seconds_;
    std::function<void(double)> setSeconds_;
};
