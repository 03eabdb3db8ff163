#include "Features/Timers/RulerSlider.h"

#include "IslandCore/Timers/RulerSupport.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {
constexpr std::array<int, 12> kTickMinutes{1, 2, 5, 10, 15, 20, 30, 45, 60, 90, 120, 180};
constexpr std::array<int, 6> kMajorMinutes{5, 15, 30, 60, 120, 180};
}  // namespace

RulerSlider::RulerSlider(std::function<double()> seconds, std::function<void(double)> setSeconds, QWidget* parent)
    : QWidget(parent), seconds_(std::move(seconds)), setSeconds_(std::move(setSeconds)) {
    installAccessibility();
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(accessibilityLabel());
    setCursor(Qt::PointingHandCursor);
    refresh();
}

double RulerSlider::secondsAt(double x) const {
    const double span = width() > 1 ? width() : 1;
    return std::max(RulerSupport::seconds(x / span), minimumSeconds);
}

void RulerSlider::write(double seconds) {
    if (setSeconds_) setSeconds_(seconds);
    refresh();
}

void RulerSlider::increment() { write(std::max(RulerSupport::snap(seconds_() + 60), minimumSeconds)); }
void RulerSlider::decrement() { write(std::max(RulerSupport::snap(seconds_() - 60), minimumSeconds)); }

void RulerSlider::refresh() { update(); }

QString RulerSlider::accessibilityLabel() const { return LabelSupport::localized("Duration"); }

QString RulerSlider::accessibilityValue() const {
    return seconds_ ? QString::fromStdString(RulerSupport::clock(seconds_())) : QString();
}

void RulerSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double w = width();
    const double h = height();
    for (int minutes : kTickMinutes) {
        const double p = RulerSupport::position(minutes * 60.0);
        const bool major = std::find(kMajorMinutes.begin(), kMajorMinutes.end(), minutes) != kMajorMinutes.end();
        const double tick = h * (major ? 0.55 : 0.3);
        painter.setBrush(DesignTokens::Palette::white(major ? 0.5f : 0.25f));
        painter.drawRect(QRectF(w * p - 0.5, h - tick, 1, tick));
    }
    const double p = seconds_ ? RulerSupport::position(seconds_()) : 0;
    painter.setBrush(DesignTokens::Palette::accent);
    painter.drawRoundedRect(QRectF(w * p - 1.5, 0, 3, h), 1.5, 1.5);
}

void RulerSlider::mousePressEvent(QMouseEvent* event) { write(secondsAt(event->position().x())); }

void RulerSlider::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) write(secondsAt(event->position().x()));
}

// The end of the ruler's own press: the value was set by the press and the drag.
void RulerSlider::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void RulerSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: increment(); break;
    case Qt::Key_Down:
    case Qt::Key_Left: decrement(); break;
    default: QWidget::keyPressEvent(event); return;
    }
}
