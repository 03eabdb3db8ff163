#pragma once

// The fades at the ends of a row that scrolls sideways on the island's black:
// what lies partly past an edge with more of the row beyond it fades into
// the black there instead of being cut off, which also says the row scrolls.
// Laid over the row's viewport by its owner; it takes no mouse events.
//
//   fade_ = new RowEdgeFade(this);
//   fade_->setGeometry(viewport()->geometry());
//   fade_->setEdges(value > 0, value < maximum);

#include <QWidget>

class RowEdgeFade final : public QWidget {
public:
    // Points over which the row fades into the black at an edge.
    static constexpr double kWidth = 28;

    explicit RowEdgeFade(QWidget* parent);

    // Which edges have more of the row beyond them.
    void setEdges(bool leading, bool trailing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool leading_ = false;
    bool trailing_ = false;
};
