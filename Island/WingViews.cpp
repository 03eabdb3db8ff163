#include "Island/WingViews.h"

#include "UI/Components/MarqueeText.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

std::map<std::string, WingView::CustomRenderer>& customRenderers() {
    static std::map<std::string, WingView::CustomRenderer> renderers;
    return renderers;
}

float unit(double v) { return float(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0); }

// The text on one line: line breaks and tabs shown as spaces.
QString singleLine(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

// Far enough to stand for "without end" in a wing's coordinates.
constexpr double kFar = 1e4;

// The bounds of the part of `ink` inside `band` (null when none is).
QRectF inkWithin(const QPainterPath& ink, const QRectF& band) {
    QPainterPath area;
    area.addRect(band);
    return ink.intersected(area).boundingRect();
}

}  // namespace

QColor WingStyle::color(const WingTint& tint) {
    switch (tint.role) {
    case WingTint::Role::primaryText: return DesignTokens::Palette::primaryText;
    case WingTint::Role::secondaryText: return DesignTokens::Palette::secondaryText;
    case WingTint::Role::accent: return DesignTokens::Palette::accent;
    case WingTint::Role::custom: break;
    }
    return QColor::fromRgbF(unit(tint.red), unit(tint.green), unit(tint.blue), unit(tint.alpha));
}

// MARK: - WingIcon

WingIcon::WingIcon(std::string systemImage, const QColor& tint, QWidget* parent)
    : QWidget(parent), systemImage_(std::move(systemImage)), tint_(tint) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WingIcon::set(std::string systemImage, const QColor& tint) {
    systemImage_ = std::move(systemImage);
    tint_ = tint;
    update();
}

void WingIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SymbolTable::paint(painter, QRectF(rect()), systemImage_, symbolSize, tint_);
}

// MARK: - WingText

WingText::WingText(const QString& text, const QColor& tint, QWidget* parent)
    : QWidget(parent), text_(text), line_(singleLine(text)), tint_(tint), marquee_(new MarqueeText(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(font());
    marquee_->setFont(font());
    marquee_->setSpeed(marqueeSpeed);
    marquee_->setGap(marqueeGap);
    marquee_->setText(line_);
    marquee_->setColor(tint_);
    layoutText();
}

QFont WingText::font() {
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

double WingText::textWidth(std::string_view text) {
    return QFontMetricsF(font()).horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void WingText::set(const QString& text, const QColor& tint) {
    const bool changed = text != text_;
    text_ = text;
    line_ = singleLine(text);
    tint_ = tint;
    marquee_->setColor(tint_);
    if (changed) marquee_->setText(line_);
    layoutText();
    update();
}

void WingText::setInset(double points) {
    if (points == inset_) return;
    inset_ = points;
    layoutText();
    update();
}

void WingText::setKeepClear(const QRectF& area) {
    if (area == keepClear_) return;
    keepClear_ = area;
    layoutText();
    update();
}

QRectF WingText::slot() const { return {inset_, 0, std::max(0.0, slotRight_ - inset_), double(height())}; }

bool WingText::isMarquee() const { return !marquee_->isHidden(); }

bool WingText::crowdedBy(const QRectF& area) const {
    if (area.isEmpty()) return false;
    const bool fits = QFontMetricsF(font()).horizontalAdvance(line_) <= width() - 2 * inset_;
    return fits && !placement(area).still;
}

void WingText::resizeEvent(QResizeEvent*) { layoutText(); }

std::optional<QPointF> WingText::clearOf(const QRectF& keep, QPointF origin) const {
    QPainterPath ink;
    ink.addText(origin, font(), line_);
    if (keep.isEmpty() || !ink.intersects(keep)) return origin;
    const QRectF bounds = ink.boundingRect();
    // Up, until the ink over the area's columns ends above it.
    const QRectF over = inkWithin(ink, QRectF(keep.left(), -kFar, keep.width(), 2 * kFar));
    const double lift = std::ceil(over.bottom() - keep.top());
    if (bounds.top() - lift >= edgeMargin) return origin - QPointF(0, lift);
    // Or left, until the ink beside the area's rows ends before it.
    const QRectF beside = inkWithin(ink, QRectF(-kFar, keep.top(), 2 * kFar, keep.height()));
    const double shift = std::ceil(beside.right() - keep.left());
    if (bounds.left() - shift >= edgeMargin) return origin - QPointF(shift, 0);
    return std::nullopt;
}

WingText::Placement WingText::placement(const QRectF& area) const {
    const QFontMetricsF metrics(font());
    const double advance = metrics.horizontalAdvance(line_);
    // The line centred in the wing, on a whole point so that the ink measured is the ink drawn.
    const double baseline = std::round((height() - metrics.height()) / 2 + metrics.ascent());
    const QRectF keep =
        area.isEmpty() ? QRectF()
                       : area.adjusted(-keepClearSideMargin, -keepClearMargin, keepClearSideMargin, keepClearMargin);
    Placement p;
    p.slotRight = std::max(inset_, width() - inset_);
    if (advance <= p.slotRight - inset_) p.still = clearOf(keep, QPointF((width() - advance) / 2, baseline));
    if (!p.still && !keep.isEmpty()) {
        // A moving text passes every glyph under the area: the row rises clear
        // of it, or the slot ends a point before it (where the row fades out).
        QPainterPath ink;
        ink.addText(QPointF(0, baseline), font(), line_);
        const QRectF row(inset_, ink.boundingRect().top(), p.slotRight - inset_, ink.boundingRect().height());
        if (row.intersects(keep)) {
            const double lift = std::ceil(row.bottom() - keep.top());
            if (row.top() - lift >= edgeMargin)
                p.lift = lift;
            else
                p.slotRight = std::clamp(area.left() - keepClearMargin, inset_, p.slotRight);
        }
        const double room = p.slotRight - inset_;
        if (advance <= room) p.still = QPointF(inset_ + (room - advance) / 2, baseline - p.lift);
    }
    return p;
}

void WingText::layoutText() {
    const Placement p = placement(keepClear_);
    slotRight_ = p.slotRight;
    marquee_->setVisible(!p.still);
    if (p.still) {
        origin_ = *p.still;
        return;
    }
    const QRect area(int(inset_), 0, int(slotRight_ - inset_), height());
    marquee_->setGeometry(area.x(), (height() - marquee_->sizeHint().height()) / 2 - int(p.lift), area.width(),
                          marquee_->sizeHint().height());
    // Fade in and out at both ends, over a band 4 points wider than the slot on each side.
    QLinearGradient fade(-4, 0, area.width() + 4, 0);
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(0.08, Qt::black);
    fade.setColorAt(0.92, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(marquee_->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(marquee_);
        effect->setOpacity(1);  // only the mask fades
        marquee_->setGraphicsEffect(effect);
    }
    effect->setOpacityMask(QBrush(fade));
}

void WingText::paintEvent(QPaintEvent*) {
    // A marquee draws itself, at rest too.
    if (isMarquee()) return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(tint_);
    painter.drawText(origin_, line_);
}

// MARK: - WingRing

WingRing::WingRing(std::optional<double> progress, const QColor& tint, std::optional<std::string> systemImage,
                   QWidget* parent)
    : QWidget(parent), progress_(progress), tint_(tint), systemImage_(std::move(systemImage)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WingRing::set(std::optional<double> progress, const QColor& tint, std::optional<std::string> systemImage) {
    progress_ = progress;
    tint_ = tint;
    systemImage_ = std::move(systemImage);
    update();
}

void WingRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF center = QRectF(rect()).center();
    // The stroke lies inside the 18-point frame, so the ring fits a wing as
    // low as the 20-point pill.
    const double d = diameter - lineWidth;
    const QRectF circle(center.x() - d / 2, center.y() - d / 2, d, d);

    QColor track = Qt::white;
    track.setAlphaF(0.15f);
    painter.setPen(QPen(track, lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);

    if (progress_) {
        const double fraction = std::isfinite(*progress_) ? std::clamp(*progress_, 0.0, 1.0) : 0.0;
        if (fraction > 0) {
            painter.setPen(QPen(tint_, lineWidth, Qt::SolidLine, Qt::RoundCap));
            // From the top, clockwise (Qt's angles run counter-clockwise from 3 o'clock).
            painter.drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
        }
    }
    if (systemImage_) SymbolTable::paint(painter, circle, *systemImage_, symbolSize, tint_);
}

// MARK: - WingView

WingView::WingView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

bool WingView::registerCustom(const std::string& kind, CustomRenderer renderer) {
    return customRenderers().emplace(kind, std::move(renderer)).second;
}

void WingView::setContent(const WingContent& content) {
    const bool sameKind = content.value.index() == content_.value.index() &&
                          !(std::holds_alternative<WingContent::Custom>(content.value) && !(content == content_));
    const bool hadView = view_ != nullptr;
    content_ = content;
    if (sameKind && hadView) {
        if (const auto* icon = std::get_if<WingContent::Icon>(&content.value))
            static_cast<WingIcon*>(view_)->set(icon->systemImage, WingStyle::color(icon->tint));
        else if (const auto* text = std::get_if<WingContent::Text>(&content.value))
            static_cast<WingText*>(view_)->set(QString::fromStdString(text->text), WingStyle::color(text->tint));
        else if (const auto* ring = std::get_if<WingContent::Ring>(&content.value))
            static_cast<WingRing*>(view_)->set(ring->progress, WingStyle::color(ring->tint), ring->systemImage);
        return;
    }
    delete view_;
    view_ = nullptr;
    if (const auto* icon = std::get_if<WingContent::Icon>(&content.value)) {
        view_ = new WingIcon(icon->systemImage, WingStyle::color(icon->tint), this);
    } else if (const auto* text = std::get_if<WingContent::Text>(&content.value)) {
        view_ = new WingText(QString::fromStdString(text->text), WingStyle::color(text->tint), this);
    } else if (const auto* ring = std::get_if<WingContent::Ring>(&content.value)) {
        view_ = new WingRing(ring->progress, WingStyle::color(ring->tint), ring->systemImage, this);
    } else if (const auto* custom = std::get_if<WingContent::Custom>(&content.value)) {
        const auto& renderers = customRenderers();
        if (const auto it = renderers.find(custom->kind); it != renderers.end() && it->second) {
            view_ = it->second(custom->argument);
            if (view_) view_->setParent(this);
        }
    }
    if (view_) {
        placeView();
        view_->show();
    }
}

void WingView::setKeepClear(const QRectF& area) {
    keepClear_ = area;
    placeView();
}

void WingView::placeView() {
    if (!view_) return;
    view_->setGeometry(contentsRect());
    // The standard text, or the one a feature's own wing view shows its text with.
    auto* text = qobject_cast<WingText*>(view_);
    if (!text) text = view_->findChild<WingText*>();
    if (text)
        text->setKeepClear(keepClear_.isEmpty() ? QRectF()
                                                : keepClear_.translated(-QPointF(text->mapTo(this, QPoint(0, 0)))));
}

bool WingView::crowdedBy(const QRectF& area) const {
    if (!view_ || area.isEmpty()) return false;
    const QRectF near = area.adjusted(-WingText::keepClearSideMargin, -WingText::keepClearMargin,
                                      WingText::keepClearSideMargin, WingText::keepClearMargin);
    const auto at = [this](const QWidget* widget) { return QPointF(widget->mapTo(this, QPoint(0, 0))); };
    const auto centred = [&](double side) {
        const QRectF box(QPointF(0, 0), QSizeF(side, side));
        return box.translated(QRectF(view_->geometry()).center() - box.center());
    };
    if (auto* text = qobject_cast<const WingText*>(view_)) return text->crowdedBy(area.translated(-at(text)));
    if (qobject_cast<const WingIcon*>(view_)) return centred(WingIcon::symbolSize).intersects(near);
    if (qobject_cast<const WingRing*>(view_)) return centred(WingRing::diameter).intersects(near);
    // A feature's own view: its texts judge for themselves, its other shown parts by their frames.
    for (const QWidget* part : view_->findChildren<const QWidget*>()) {
        if (!part->isVisibleTo(view_)) continue;
        if (auto* text = qobject_cast<const WingText*>(part)) {
            if (text->crowdedBy(area.translated(-at(text)))) return true;
            continue;
        }
        const bool inText = [&] {
            for (const QWidget* up = part->parentWidget(); up && up != view_; up = up->parentWidget())
                if (qobject_cast<const WingText*>(up)) return true;
            return false;
        }();
        const auto inner = part->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly);
        const bool leaf =
            std::none_of(inner.begin(), inner.end(), [part](const QWidget* w) { return w->isVisibleTo(part); });
        if (!inText && leaf && QRectF(at(part), QSizeF(part->size())).intersects(near)) return true;
    }
    return false;
}

void WingView::resizeEvent(QResizeEvent*) { placeView(); }

bool WingView::event(QEvent* event) {
    if (event->type() == QEvent::ContentsRectChange) placeView();
    return QWidget::event(event);
}
