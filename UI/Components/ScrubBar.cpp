#include "UI/Components/ScrubBar.h"

#include "Services/Shell/AppResources.h"
#include "UI/Components/BloomBar.h"
#include "UI/DesignTokens.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

ScrubBar::ScrubBar(QWidget* parent) : QWidget(parent) {
    installAccessibility();

    setAttribute(Qt::WA_Hover);
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(controlHeight);
    setAccessibleName(accessibilityLabel());

    thicknessAnimation_ = new QVariantAnimation(this);
    thicknessAnimation_->setObjectName(QStringLiteral("scrubThickness"));
    thicknessAnimation_->setDuration(120);
    thicknessAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(thicknessAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        drawnThickness_ = value.toDouble();
        syncBloom();
        update();
    });
}

ScrubBar::~ScrubBar() { delete bloom_.data(); }

void ScrubBar::setProgress(std::optional<double> progress) {
    if (progress && !std::isfinite(*progress)) progress.reset();
    if (progress == progress_) return;
    progress_ = progress;
    syncBloom();
    update();
}

void ScrubBar::setTint(const QColor& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    syncBloom();
    update();
}

void ScrubBar::setSeekEnabled(bool enabled) {
    if (enabled == seekEnabled_) return;
    seekEnabled_ = enabled;
    thicknessChanged();
}

void ScrubBar::setBloomSeed(std::optional<uint64_t> seed) {
    if (seed == bloomSeed_ && (seed.has_value() == !bloom_.isNull())) return;
    bloomSeed_ = seed;
    if (seed && !bloom_) {
        bloom_ = new BloomBar(parentWidget() ? parentWidget() : this);
        bloom_->setObjectName(QStringLiteral("scrubBloom"));
        if (parentWidget()) parentWidget()->installEventFilter(this);
        placeBloom();
        bloom_->setVisible(isVisible() || !parentWidget());
    } else if (!seed && bloom_) {
        delete bloom_.data();
    }
    syncBloom();
    update();
}

void ScrubBar::setBloomScale(double scale) {
    bloomScale_ = scale;
    syncBloom();
}

void ScrubBar::setBloomUpAtEnds(double points) {
    bloomUpAtEnds_ = points;
    syncBloom();
}

double ScrubBar::shownFraction() const {
    if (dragFraction_) return *dragFraction_;
    return progress_.value_or(0);
}

double ScrubBar::thickness() const {
    return (hovering_ || dragFraction_) && seekEnabled_ ? activeThickness : restingThickness;
}

QString ScrubBar::accessibilityLabel() const {
    return QString::fromStdString(AppResources::localized("Playback position"));
}

QString ScrubBar::accessibilityValue() const {
    if (!progress_) return {};
    // Whole percent, truncated; the progress is finite (see setProgress).
    const double percent = std::trunc(std::clamp(*progress_ * 100, -1e9, 1e9));
    return QString::number(static_cast<long long>(percent)) + QLatin1Char('%');
}

void ScrubBar::accessibilityIncrement() { adjust(accessibilityStep); }
void ScrubBar::accessibilityDecrement() { adjust(-accessibilityStep); }

void ScrubBar::adjust(double delta) {
    if (!seekEnabled_ || !progress_) return;
    const double target = std::clamp(*progress_ + delta, 0.0, 1.0);
    if (onSeek) onSeek(target);
}

void ScrubBar::dragTo(double x) {
    if (!seekEnabled_ || width() <= 0) return;
    const double fraction = std::clamp(x / width(), 0.0, 1.0);
    const bool started = !dragFraction_;
    dragFraction_ = fraction;
    if (started) thicknessChanged();
    syncBloom();
    update();
    if (onScrub) onScrub(fraction);
}

void ScrubBar::endDrag() {
    if (!seekEnabled_ || !dragFraction_) return;
    const double fraction = *dragFraction_;
    // Seek first, so the player has the new position before the preview ends.
    if (onSeek) onSeek(fraction);
    dragFraction_.reset();
    thicknessChanged();
    syncBloom();
    update();
    if (onScrub) onScrub(std::nullopt);
}

void ScrubBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragTo(event->position().x());
}

void ScrubBar::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    dragTo(event->position().x());
}

void ScrubBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    endDrag();
}

bool ScrubBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::Enter:
        if (!hovering_) {
            hovering_ = true;
            thicknessChanged();
        }
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        if (hovering_) {
            hovering_ = false;
            thicknessChanged();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize: placeBloom(); break;
    case QEvent::Show:
        if (bloom_) bloom_->show();
        break;
    case QEvent::Hide:
        if (bloom_ && bloom_->parentWidget() != this) bloom_->hide();
        break;
    case QEvent::ParentChange:
        // The canvas follows the bar to its new parent.
        if (bloom_) {
            delete bloom_.data();
            setBloomSeed(bloomSeed_);
        }
        break;
    default: break;
    }
    return QWidget::event(event);
}

bool ScrubBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::LayoutRequest) placeBloom();
    return QWidget::eventFilter(watched, event);
}

void ScrubBar::thicknessChanged() {
    const double target = thickness();
    thicknessAnimation_->stop();
    if (target == drawnThickness_) return;
    thicknessAnimation_->setStartValue(drawnThickness_);
    thicknessAnimation_->setEndValue(target);
    thicknessAnimation_->start();
}

void ScrubBar::syncBloom() {
    if (!bloom_) return;
    bloom_->setFraction(shownFraction());
    bloom_->setTint(tint_);
    bloom_->setBarHeight(drawnThickness_);
    bloom_->setSeed(bloomSeed_.value_or(0));
    bloom_->setBlossomScale(bloomScale_);
    bloom_->setUpAtEnds(bloomUpAtEnds_);
}

void ScrubBar::placeBloom() {
    if (!bloom_) return;
    const int top = (controlHeight - BloomBar::canvasHeight) / 2;
    if (bloom_->parentWidget() == this) {
        bloom_->setGeometry(0, top, width(), BloomBar::canvasHeight);
    } else {
        bloom_->setGeometry(x(), y() + top, width(), BloomBar::canvasHeight);
        bloom_->raise();
    }
}

void ScrubBar::paintEvent(QPaintEvent*) {
    if (bloom_) return;  // the canvas draws the bar
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = drawnThickness_;
    const double w = width();
    const QRectF bar(0, (controlHeight - t) / 2, w, t);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::control);
    painter.drawRoundedRect(bar, t / 2, t / 2);
    // The played part, at least a round dot; invisible with nothing to show.
    if (!progress_ && !dragFraction_) return;
    painter.setBrush(tint_);
    painter.drawRoundedRect(QRectF(bar.x(), bar.y(), std::max(t, shownFraction() * w), t), t / 2, t / 2);
}
