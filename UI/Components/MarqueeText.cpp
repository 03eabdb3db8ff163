#include "UI/Components/MarqueeText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Points over which a text that does not fit fades out at an edge.
constexpr double kFadeWidth = 16;

}  // namespace

MarqueeText::MarqueeText(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    loopAnimation = new QVariantAnimation(this);
    loopAnimation->setObjectName(QStringLiteral("marqueeLoop"));
    loopAnimation->setLoopCount(-1);
    loopAnimation->setEasingCurve(QEasingCurve::Linear);
    connect(loopAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyElapsed(value.toDouble()); });
}

void MarqueeText::setText(const QString& text) {
    if (text == lineText) return;
    lineText = text;
    setAccessibleName(text);
    measure();
    updateGeometry();
    // A new text starts over from the left, with the pause.
    updateLoop(true);
    update();
}

void MarqueeText::setColor(const QColor& color) {
    if (color == lineColor) return;
    lineColor = color;
    update();
}

void MarqueeText::setSpeed(double value) {
    if (value == pointsPerSecond) return;
    pointsPerSecond = value;
    updateLoop(true);
}

void MarqueeText::setGap(double points) {
    if (points == gapPoints) return;
    gapPoints = points;
    updateLoop(true);
    update();
}

void MarqueeText::setReduceMotion(bool on) {
    if (on == motionReduced) return;
    motionReduced = on;
    updateLoop(true);
}

QSize MarqueeText::sizeHint() const {
    const QFontMetricsF metrics(font());
    return QSize(static_cast<int>(std::ceil(measuredWidth)), static_cast<int>(std::ceil(metrics.height())));
}

QSize MarqueeText::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void MarqueeText::measure() {
    measuredWidth = lineText.isEmpty() ? 0.0 : QFontMetricsF(font()).horizontalAdvance(lineText);
}

void MarqueeText::updateLoop(bool restart) {
    const std::optional<MarqueeSupport::Loop> wanted =
        rowShown ? MarqueeSupport::loopFor(measuredWidth, width(), gapPoints, pointsPerSecond, motionReduced)
                 : std::nullopt;

    if (!wanted) {
        loopAnimation->stop();
        loop.reset();
        applyElapsed(0);
        return;
    }

    const bool sameLoop = loop && loop->distance == wanted->distance && loop->travelSeconds == wanted->travelSeconds;
    if (sameLoop && !restart && loopAnimation->state() != QAbstractAnimation::Stopped) return;

    loop = wanted;
    loopAnimation->stop();
    // Animation times are whole milliseconds in an int; a loop longer than
    // that (a near-zero speed) restarts early, which no one will wait for.
    const double cycleMs = std::min(std::round(loop->cycleSeconds() * 1000.0), static_cast<double>(INT_MAX));
    const int durationMs = std::max(1, static_cast<int>(cycleMs));
    loopAnimation->setDuration(durationMs);
    loopAnimation->setStartValue(0.0);
    loopAnimation->setEndValue(durationMs / 1000.0);
    applyElapsed(0);
    loopAnimation->start();
    // A change while hidden rewinds the loop; it runs once shown again.
    if (!isVisible()) loopAnimation->pause();
}

void MarqueeText::applyElapsed(double secondsIntoCycle) {
    const double next = loop ? MarqueeSupport::offsetAt(*loop, secondsIntoCycle) : 0.0;
    if (next == rowOffset) return;
    rowOffset = next;
    update();
}

void MarqueeText::paintEvent(QPaintEvent*) {
    if (lineText.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(lineColor);
    painter.setClipRect(rect());

    const QFontMetricsF metrics(font());
    const double baseline = (height() - metrics.height()) / 2.0 + metrics.ascent();
    // A text that does not fit fades out at the slot's right edge, and at the
    // left edge while it scrolls in under it.
    if (measuredWidth > width() + MarqueeSupport::overflowAllowance) {
        const double fade = std::min(kFadeWidth, width() / 3.0);
        if (fade > 0) {
            QLinearGradient ramp(0, 0, width(), 0);
            QColor clear = lineColor;
            clear.setAlpha(0);
            const double edge = fade / width();
            ramp.setColorAt(0, rowOffset < 0 ? clear : lineColor);
            ramp.setColorAt(edge, lineColor);
            ramp.setColorAt(1 - edge, lineColor);
            ramp.setColorAt(1, clear);
            painter.setPen(QPen(QBrush(ramp), 1));
        }
    }
    painter.drawText(QPointF(rowOffset, baseline), lineText);
    if (loop) painter.drawText(QPointF(rowOffset + measuredWidth + gapPoints, baseline), lineText);
}

void MarqueeText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width that ends the overflow stops the row at 0; one that starts it
    // starts the loop; the loop itself does not depend on the width.
    updateLoop(false);
}

void MarqueeText::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!rowShown) {
        rowShown = true;
        updateLoop(true);
    } else if (loopAnimation->state() == QAbstractAnimation::Paused) {
        loopAnimation->resume();
    } else {
        updateLoop(false);
    }
}

void MarqueeText::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing to draw while hidden; carry on from the same point when shown.
    if (loopAnimation->state() == QAbstractAnimation::Running) loopAnimation->pause();
}

void MarqueeText::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measure();
        updateGeometry();
        updateLoop(false);
        update();
    }
}
