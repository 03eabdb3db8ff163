#include "Features/Music/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>

ElidedLabel::ElidedLabel(const QFont& font, const QColor& color, QWidget* parent) : QLabel(parent) {
    setFont(font);
    setColor(color);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == full_ && !QLabel::text().isEmpty()) return;
    if (isFading()) {
        fade_->stop();
        fadingOut_.clear();
    }
    full_ = text;
    elide();
}

void ElidedLabel::setColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void ElidedLabel::fadeTo(const QString& text, int milliseconds) {
    if (text == full_ && !QLabel::text().isEmpty()) return;
    const QString before = QLabel::text();
    setFullText(text);
    if (!fade_) {
        // Runs only while a line fades.
        fade_ = new QVariantAnimation(this);
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        fade_->setEasingCurve(QEasingCurve::OutQuad);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        connect(fade_, &QVariantAnimation::finished, this, [this] {
            fadingOut_.clear();
            update();
        });
    }
    fade_->stop();
    fadingOut_ = before;
    fade_->setDuration(milliseconds);
    fade_->start();
}

bool ElidedLabel::isFading() const { return fade_ && fade_->state() == QAbstractAnimation::Running; }

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (!isFading()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const double progress = fade_->currentValue().toDouble();
    const QRect area = contentsRect();
    painter.setOpacity(1 - progress);
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), fadingOut_,
                          foregroundRole());
    painter.setOpacity(progress);
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), QLabel::text(),
                          foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(width(), 1))); }
