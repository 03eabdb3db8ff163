#include "UI/Components/PressableButton.h"

#include "IslandCore/Island/SpringStepper.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

const SpringStepper::Spring kPressSpring = SpringStepper::Spring::fromResponse(0.25, 0.6);

qreal pressCurve(qreal progress) {
    return SpringStepper::fraction(kPressSpring, progress * SpringStepper::settlingDuration(kPressSpring));
}

}  // namespace

PressableButton::PressableButton(std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent), animation_(new QVariantAnimation(this)) {
    QEasingCurve curve;
    curve.setCustomType(&pressCurve);
    animation_->setEasingCurve(curve);
    animation_->setDuration(int(std::lround(SpringStepper::settlingDuration(kPressSpring) * 1000)));
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(pressedScale); });
    connect(this, &QAbstractButton::released, this, [this] { animateTo(1); });
}

void PressableButton::animateTo(double scale) {
    animation_->stop();
    animation_->setStartValue(scale_);
    animation_->setEndValue(scale);
    animation_->start();
}

void PressableButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled()) painter.setOpacity(disabledOpacity());
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);
    paintContent(painter);
}
