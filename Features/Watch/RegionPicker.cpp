#include "Features/Watch/RegionPicker.h"

#include "Features/Watch/WatchEditorStyle.h"
#include "Services/Watch/WatchEditorModel.h"
#include "Services/Watch/WatchTemplateText.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using LabelSupport::localized;

// The still as a picture (shared with the model's pixels while it lives).
QImage imageOf(const RasterImage& raster) {
    if (!raster.isValid()) return {};
    switch (raster.bands) {
    case 4:
        return QImage(raster.pixels.data(), raster.width, raster.height, static_cast<qsizetype>(raster.rowBytes()),
                      QImage::Format_RGBA8888_Premultiplied);
    case 3:
        return QImage(raster.pixels.data(), raster.width, raster.height, static_cast<qsizetype>(raster.rowBytes()),
                      QImage::Format_RGB888);
    case 1:
        return QImage(raster.pixels.data(), raster.width, raster.height, static_cast<qsizetype>(raster.rowBytes()),
                      QImage::Format_Grayscale8);
    default: return {};
    }
}

}  // namespace

// ---- overlay

const QColor SelectionOverlay::borderColor = DesignTokens::Palette::warning;

SelectionOverlay::SelectionOverlay(std::function<Rect()> region, std::function<void(const Rect&)> setRegion,
                                   std::function<void()> onCommit, QWidget* parent)
    : QWidget(parent), region_(std::move(region)), setRegion_(std::move(setRegion)), onCommit_(std::move(onCommit)) {
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::ClickFocus);
}

QRectF SelectionOverlay::selection() const {
    const Rect region = region_();
    const double w = width(), h = height();
    return {region.origin.x * w, region.origin.y * h, region.size.width * w, region.size.height * h};
}

void SelectionOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF selected = selection();
    QPainterPath shade;
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(QRectF(0, 0, width(), height()));
    shade.addRect(selected);
    painter.fillPath(shade, DesignTokens::Palette::black(static_cast<float>(shadeOpacity)));
    // The border lies inside the selection's edge.
    QPen pen(borderColor, borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double inset = borderWidth / 2;
    painter.drawRect(selected.adjusted(inset, inset, -inset, -inset));
}

QPointF SelectionOverlay::clamped(QPointF point) const {
    return {std::clamp(point.x(), 0.0, static_cast<double>(width())),
            std::clamp(point.y(), 0.0, static_cast<double>(height()))};
}

void SelectionOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    press_ = event->position();
    start_.reset();
    before_ = region_();
}

void SelectionOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!press_) return;
    const QPointF location = event->position();
    if (!start_) {
        if (std::hypot(location.x() - press_->x(), location.y() - press_->y()) < dragThreshold) return;
        start_ = press_;
    }
    const QPointF a = clamped(*start_);
    const QPointF b = clamped(location);
    const QRectF spanned(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                         QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    if (spanned.width() > smallestSide && spanned.height() > smallestSide && width() > 0 && height() > 0) {
        const double w = width(), h = height();
        setRegion_(Rect(spanned.x() / w, spanned.y() / h, spanned.width() / w, spanned.height() / h));
    }
    update();
}

void SelectionOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !press_) return;
    const bool dragged = start_.has_value();
    press_.reset();
    start_.reset();
    if (dragged && onCommit_) onCommit_();
}

void SelectionOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || !press_) {
        QWidget::keyPressEvent(event);  // ignored: on to the editor
        return;
    }
    const bool dragged = start_.has_value();
    press_.reset();
    start_.reset();
    if (dragged) setRegion_(before_);
    update();
}

// ---- canvas

RegionCanvas::RegionCanvas(WatchEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setMinimumHeight(minimumCanvasHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    overlay_ = new SelectionOverlay([this] { return model_.region(); },
                                    [this](const Rect& region) { model_.setRegion(region); },
                                    [this] { model_.commitRegion(); }, this);
    overlay_->hide();
}

QRectF RegionCanvas::stillRect() const {
    if (still_.isNull()) return {};
    const double wi = still_.width(), hi = still_.height();
    const double s = std::min(width() / std::max(wi, 1.0), height() / std::max(hi, 1.0));
    const QSizeF shown(wi * s, hi * s);
    return {QPointF(width() / 2.0 - shown.width() / 2, height() / 2.0 - shown.height() / 2), shown};
}

QString RegionCanvas::placeholder() const {
    if (!still_.isNull()) return {};
    return model_.selectedID() ? localized("Capturing…") : localized("Choose a window on the left");
}

void RegionCanvas::refresh() {
    const auto& snapshot = model_.snapshot();
    still_ = snapshot ? imageOf(*snapshot) : QImage();
    place();
    update();
    overlay_->update();
}

void RegionCanvas::place() {
    const QRectF rect = stillRect();
    overlay_->setVisible(!rect.isEmpty());
    if (!rect.isEmpty()) overlay_->setGeometry(rect.toAlignedRect().intersected(this->rect()));
}

void RegionCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void RegionCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::black(0.85f));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    if (!still_.isNull()) {
        painter.drawImage(QRectF(overlay_->geometry()), still_);
        return;
    }
    painter.setPen(DesignTokens::Palette::white(0.6f));
    painter.drawText(rect(), Qt::AlignCenter, placeholder());
}

// ---- picker

RegionPicker::RegionPicker(WatchEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title =
        WatchEditorStyle::label(localized("Drag over the part to watch"), WatchEditorStyle::headline(), false, this);
    hint_ = WatchEditorStyle::label(QString(), WatchEditorStyle::caption(), true, this);
    hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addWidget(hint_, 1, Qt::AlignBaseline);
    column->addLayout(header);
    canvas_ = new RegionCanvas(model_, this);
    column->addWidget(canvas_, 1);
}

void RegionPicker::refresh() {
    const auto& current = model_.currentTemplate();
    const QString hint = current ? LabelSupport::text(WatchTemplateText::hint(*current)) : QString();
    hint_->setToolTip(hint);
    hint_->setText(hint_->fontMetrics().elidedText(hint, Qt::ElideRight, std::max(hint_->width(), 200)));
    canvas_->refresh();
}
