#include "Features/Quick/GridFlowLayout.h"

#include <algorithm>
#include <cmath>

GridFlowLayout::GridFlowLayout(QWidget* parent, QuickSupport::GridFlow flow) : QLayout(parent), flow_(flow) {
    setContentsMargins(0, 0, 0, 0);
}

GridFlowLayout::~GridFlowLayout() {
    for (QLayoutItem* item : items_) delete item;
}

void GridFlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* GridFlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* GridFlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

double GridFlowLayout::rowHeight() const {
    double height = 0;
    for (QLayoutItem* item : items_) height = std::max(height, static_cast<double>(item->sizeHint().height()));
    return height;
}

int GridFlowLayout::heightForWidth(int width) const {
    return static_cast<int>(std::ceil(flow_.measure(static_cast<double>(width), count(), rowHeight()).height));
}

QSize GridFlowLayout::sizeHint() const {
    const auto size = flow_.measure(std::nullopt, count(), rowHeight());
    return {static_cast<int>(size.width), static_cast<int>(std::ceil(size.height))};
}

QSize GridFlowLayout::minimumSize() const {
    return {static_cast<int>(flow_.itemWidth), static_cast<int>(std::ceil(rowHeight()))};
}

void GridFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const double row = rowHeight();
    for (int i = 0; i < count(); ++i) {
        const auto at = flow_.place(rect.width(), i, row);
        items_[static_cast<size_t>(i)]->setGeometry(QRect(rect.x() + static_cast<int>(at.x),
                                                          rect.y() + static_cast<int>(at.y),
                                                          static_cast<int>(flow_.itemWidth), static_cast<int>(row)));
    }
}
