#pragma once

// Where the shown live activity stands among the queued ones: up to five
// 3-point dots, 2 points apart, the current one bright, the others faint; a
// position beyond the fifth lights the fifth. The widget keeps 6 points free
// on its right and 3 below (it is laid over the bottom-right corner of a wing,
// whose content keeps its ink clear of dotsRect(), or in a room of its own
// beside content that cannot).

#include <QRectF>
#include <QWidget>

#include <cstdint>

class ActivityDots : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxDots = 5;
    static constexpr double dotSize = 3;
    static constexpr double spacing = 2;
    static constexpr double trailingMargin = 6;
    static constexpr double bottomMargin = 3;

    explicit ActivityDots(QWidget* parent = nullptr);

    void set(int64_t count, int64_t index);
    int64_t count() const { return count_; }
    // How many dots are drawn, and which one (from 0) is bright.
    int dotCount() const;
    int filledDot() const;

    // Where the dots are drawn, in the widget's coordinates (empty without dots).
    QRectF dotsRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int64_t count_ = 0;
    int64_t index_ = 0;
};
