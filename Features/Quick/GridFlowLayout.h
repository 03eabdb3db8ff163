#pragma once

// A layout that places its widgets in the wrapping grid of
// QuickSupport::GridFlow: equal columns filled row by row from the left,
// rows as tall as the tallest widget.

#include "IslandCore/Quick/QuickSupport.h"

#include <QLayout>

#include <vector>

class GridFlowLayout : public QLayout {
public:
    explicit GridFlowLayout(QWidget* parent = nullptr, QuickSupport::GridFlow flow = {});
    ~GridFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    double rowHeight() const;

    QuickSupport::GridFlow flow_;
    std::vector<QLayoutItem*> items_;
};
