#include "UI/Components/RowEdgeFade.h"

#include "UI/DesignTokens.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

RowEdgeFade::RowEdgeFade(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void RowEdgeFade::setEdges(bool leading, bool trailing) {
    if (leading == leading_ && trailing == trailing_) return;
    leading_ = leading;
    trailing_ = trailing;
    update();
}

void RowEdgeFade::paintEvent(QPaintEvent*) {
    if (!leading_ && !trailing_) return;
    QPainter painter(this);
    const double fade = std::min(kWidth, width() / 3.0);
    const auto paintEdge = [&](double clearAt, double blackAt) {
        QLinearGradient ramp(clearAt, 0, blackAt, 0);
        ramp.setColorAt(0, DesignTokens::Palette::black(0));
        ramp.setColorAt(1, DesignTokens::Palette::black(1));
        painter.fillRect(QRectF(std::min(clearAt, blackAt), 0, fade, height()), ramp);
    };
    if (leading_) paintEdge(fade, 0);
    if (trailing_) paintEdge(width() - fade, width());
}
