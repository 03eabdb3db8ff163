#include "Features/Watch/WatchProgressBar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

WatchProgressBar::WatchProgressBar(int width, const QColor& track, QWidget* parent) : QWidget(parent), track_(track) {
    setFixedSize(width, barHeight + 4);
}

void WatchProgressBar::setValue(double value) {
    if (!std::isfinite(value)) value = 0;
    value = std::clamp(value, 0.0, 1.0);
    if (value == value_) return;
    value_ = value;
    update();
}

void WatchProgressBar::setTint(const QColor& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void WatchProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    const double radius = barHeight / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(track_);
    painter.drawRoundedRect(track, radius, radius);
    if (value_ <= 0) return;
    QRectF filled = track;
    filled.setWidth(std::max(track.width() * value_, static_cast<double>(barHeight)));
    painter.setBrush(tint_);
    painter.drawRoundedRect(filled, radius, radius);
}
