#include "UI/Components/EqualizerBars.h"

#include "IslandCore/Foundation/EqualizerSupport.h"
#include "Services/Music/LiveEqualizer.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>
#include <QWindow>
#include <QVariantAnimation>

#include <algorithm>

namespace {
// The pulse is one long looping animation whose value is the time since it started.
constexpr int kPulseLoopMilliseconds = 60 * 60 * 1000;
}  // namespace

EqualizerBars::EqualizerBars(int barCount, LiveEqualizer* live, QWidget* parent)
    : QWidget(parent), barCount_(std::max(barCount, 0)), scales_(static_cast<size_t>(barCount_), 1.0) {
    setAttribute(Qt::WA_TransparentForMouseEvents);

    pulse_ = new QVariantAnimation(this);
    pulse_->setObjectName(QStringLiteral("equalizerPulse"));
    pulse_->setStartValue(0.0);
    pulse_->setEndValue(kPulseLoopMilliseconds / 1000.0);
    pulse_->setDuration(kPulseLoopMilliseconds);
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { pulseAt(v.toDouble()); });

    // The live equalizer hands over its levels at once, then every change.
    if (!live) return;
    QPointer<EqualizerBars> self(this);
    liveLevels_ = live->subscribe([self](const std::optional<std::vector<float>>& levels) {
        if (self) self->setLevels(levels);
    });
}

void EqualizerBars::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void EqualizerBars::setBackdrop(std::optional<QColor> backdrop) {
    if (backdrop && !backdrop->isValid()) backdrop.reset();
    if (backdrop && backdrop->alpha() != 255) backdrop->setAlpha(255);
    if (backdrop == backdrop_) return;
    backdrop_ = backdrop;
    updateOpacity();
    update();
}

void EqualizerBars::updateOpacity() {
    bool faded = false;
    if (backdrop_) {
        for (QWidget* view = this; view; view = view->parentWidget()) {
            if (QGraphicsEffect* effect = view->graphicsEffect()) {
                // An effect turned on later turns the bars see-through before the next repaint.
                connect(effect, &QGraphicsEffect::enabledChanged, this, &EqualizerBars::updateOpacity,
                        Qt::UniqueConnection);
                faded = faded || effect->isEnabled();
            }
            if (view->isWindow()) break;
        }
    }
    setAttribute(Qt::WA_OpaquePaintEvent, backdrop_ && !faded);
}

bool EqualizerBars::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) updateOpacity();
    return QWidget::event(event);
}

void EqualizerBars::setAnimating(bool animating) {
    wantsAnimation_ = animating;
    apply(wantsAnimation_ && !reduceMotion_);
}

void EqualizerBars::setReduceMotion(bool on) {
    reduceMotion_ = on;
    apply(wantsAnimation_ && !reduceMotion_);
}

void EqualizerBars::apply(bool animating) {
    if (animating == animating_) return;
    animating_ = animating;
    if (animating) {
        if (!live_) restartPulse();
    } else {
        stopPulse();
        std::fill(scales_.begin(), scales_.end(), EqualizerSupport::restingScale);
        update();
    }
}

void EqualizerBars::setLevels(std::optional<std::vector<float>> levels) {
    const bool hadLevels = live_.has_value();
    live_ = std::move(levels);
    if (live_) {
        if (!hadLevels) stopPulse();
        std::vector<double> scales = EqualizerSupport::levelScales(*live_, barCount_);
        // The equalizer ticks 30 times a second: levels that move no bar by a
        // step the painter can show (quiet or steady sound) leave it alone.
        if (hadLevels && isVisible() && EqualizerSupport::sameDrawing(scales, scales_, height() * pixelsPerPoint()))
            return;
        scales_ = std::move(scales);
        update();
    } else if (hadLevels && animating_) {
        restartPulse();
    }
}

double EqualizerBars::pixelsPerPoint() const {
    // The window's ratio: QWidget::devicePixelRatioF() looks the screen up on every call.
    const QWindow* window = this->window()->windowHandle();
    return window ? window->devicePixelRatio() : 1.0;
}

bool EqualizerBars::isPulsing() const { return pulse_->state() == QAbstractAnimation::Running; }

void EqualizerBars::restartPulse() {
    if (live_) return;
    pulse_->stop();
    pulseAt(0);
    pulse_->start();
}

void EqualizerBars::stopPulse() { pulse_->stop(); }

void EqualizerBars::pulseAt(double seconds) {
    for (int i = 0; i < barCount_; ++i) scales_[static_cast<size_t>(i)] = EqualizerSupport::pulseScale(i, seconds);
    update();
}

void EqualizerBars::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new layout starts the pulse afresh.
    if (animating_) restartPulse();
}

void EqualizerBars::paintEvent(QPaintEvent*) {
    if (barCount_ == 0 && !backdrop_) return;
    QPainter painter(this);
    if (backdrop_) painter.fillRect(rect(), *backdrop_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    const auto g = EqualizerSupport::geometry(width(), barCount_);
    const double h = height();
    for (int i = 0; i < barCount_; ++i) {
        const double barHeight = h * scales_[static_cast<size_t>(i)];
        const QRectF bar(g.x(i), h - barHeight, g.barWidth, barHeight);
        const double radius = std::min(g.barWidth / 2, barHeight / 2);
        painter.drawRoundedRect(bar, radius, radius);
    }
}
