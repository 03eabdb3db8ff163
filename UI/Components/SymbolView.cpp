#include "UI/Components/SymbolView.h"

#include "UI/Components/SymbolTable.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(std::string name, double pointSize, const QColor& color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), pointSize_(pointSize), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(name_));
}

void SymbolView::setName(std::string name) {
    name_ = std::move(name);
    setAccessibleName(QString::fromStdString(name_));
    update();
}

void SymbolView::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize SymbolView::sizeHint() const {
    const int side = static_cast<int>(std::ceil(SymbolTable::boxSize(pointSize_)));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SymbolTable::paint(painter, QRectF(rect()), name_, pointSize_, color_);
}
