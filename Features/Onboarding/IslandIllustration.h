#pragma once

// A still miniature of the island playing music, for the welcome page: a
// black capsule 220 × 34 points with a pink note at the left and four pink
// bars at the right, and 6 points of room below it.

#include <QWidget>

class IslandIllustration : public QWidget {
    Q_OBJECT

public:
    static constexpr int bodyWidth = 220;
    static constexpr int bodyHeight = 34;
    static constexpr int bottomPadding = 6;
    static constexpr int sidePadding = 18;
    static constexpr int barWidth = 3;
    static constexpr int barSpacing = 2;
    static constexpr int barHeights[4] = {10, 16, 8, 14};

    explicit IslandIllustration(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {bodyWidth, bodyHeight + bottomPadding}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
