#include "Features/Audio/AudioControls.h"

#include "UI/Components/SymbolTable.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

PlainSymbolButton::PlainSymbolButton(double pointSize, int width, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent), pointSize_(pointSize), width_(width) {
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainSymbolButton::setSymbol(const std::string& symbol, const QColor& tint) {
    if (symbol == symbol_ && tint == tint_) return;
    symbol_ = symbol;
    tint_ = tint;
    update();
}

QSize PlainSymbolButton::sizeHint() const { return {width_, int(std::ceil(SymbolTable::boxSize(pointSize_)))}; }

void PlainSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor color = tint_;
    if (isDown()) color.setAlphaF(color.alphaF() * 0.6f);
    SymbolTable::paint(painter, QRectF(rect()), symbol_, pointSize_, color);
}

namespace AudioControls {

QScrollArea* quietScrollArea(int spacing, QVBoxLayout*& rows, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* column = new QWidget(area);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    layout->addLayout(rows);
    layout->addStretch(1);
    area->setWidget(column);
    // setWidget() turns the column's background filling on; the island shows through.
    column->setAutoFillBackground(false);
    return area;
}

}  // namespace AudioControls
