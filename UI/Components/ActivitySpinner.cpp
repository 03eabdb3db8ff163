#include "UI/Components/ActivitySpinner.h"

#include "UI/DesignTokens.h"

#include <QPainter>

ActivitySpinner::ActivitySpinner(int diameter, QWidget* parent) : QWidget(parent) {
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
    const double stroke = width() / 8.0;
    QPen pen(DesignTokens::Palette::secondaryText, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double inset = stroke / 2 + 0.5;
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle_ * 16, 270 * 16);
}

void ActivitySpinner::showEvent(QShowEvent*) { tick_.start(); }

void ActivitySpinner::hideEvent(QHideEvent*) { tick_.stop(); }
