#include "Features/Timers/TimerAlertWing.h"

#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {
// One swing eases in and out; the animation's value counts swings.
double easeInOut(double t) { return t * t * (3 - 2 * t); }
}  // namespace

TimerAlertWing::TimerAlertWing(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
    animation_->setStartValue(0.0);
    animation_->setEndValue(double(swings));
    animation_->setDuration(swings * swingMilliseconds);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double swing = value.toDouble();
        const double whole = std::floor(swing);
        const double within = easeInOut(swing - whole);
        // Even swings go out, odd swings come back.
        phase_ = (int(whole) % 2 == 0) ? within : 1 - within;
        if (swing >= swings) phase_ = (swings % 2 == 0) ? 0 : 1;
        update();
    });
}

double TimerAlertWing::scale() const { return 0.9 + 0.25 * phase_; }
double TimerAlertWing::rotation() const { return -12 + 24 * phase_; }
bool TimerAlertWing::isSwinging() const { return animation_->state() == QAbstractAnimation::Running; }

void TimerAlertWing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (animation_->state() != QAbstractAnimation::Running) animation_->start();
}

void TimerAlertWing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(rotation());
    painter.scale(scale(), scale());
    painter.translate(-centre);
    SymbolTable::paint(painter, QRectF(rect()), "bell.fill", 13, DesignTokens::Palette::accent);
}
