#include "UI/Components/ActivitySpinner.h"

#include "UI/DesignTokens.h"

#include <QPainter>

#include <algorithm>

ActivitySpinner::ActivitySpinner(int diameter, QWidget* parent) : ActivitySpinner(diameter, diameter / 8.0, parent) {}

ActivitySpinner::ActivitySpinner(int diameter, double lineWidth, QWidget* parent)
    : QWidget(parent), lineWidth_(lineWidth) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    tick_.setInterval(50);
    connect(&tick_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void ActivitySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(DesignTokens::Palette::secondaryText, lineWidth_);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // At least 1.5 points in from the edge, more for a line too thick for that.
    const double inset = std::max(1.5, lineWidth_ / 2 + 0.5);
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle_ * 16, 270 * 16);
}

void ActivitySpinner::showEvent(QShowEvent*) { tick_.start(); }

void ActivitySpinner::hideEvent(QHideEvent*) { tick_.stop(); }
