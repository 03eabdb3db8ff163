#include "Island/IslandTrimLayer.h"

#include "Island/IslandCoordinates.h"

#include "IslandCore/Island/TrimSupport.h"
#include "IslandCore/Island/TrimTimeline.h"
#include "Platform/MainQueue.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTrimFrameSeconds = 1.0 / 60;
constexpr double kVineWidth = 1.4;
constexpr double kNeonWidth = 1.5;

QPointF qt(Point p) { return {p.x, p.y}; }

QPainterPath polylinesPath(const std::vector<std::vector<Point>>& lines) {
    QPainterPath path;
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        path.moveTo(qt(line.front()));
        for (size_t i = 1; i < line.size(); ++i) path.lineTo(qt(line[i]));
    }
    return path;
}

std::vector<std::vector<Point>> flattened(const QPainterPath& path) {
    std::vector<std::vector<Point>> lines;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        std::vector<Point> line;
        for (const QPointF& p : polygon) line.push_back({p.x(), p.y()});
        lines.push_back(std::move(line));
    }
    return lines;
}

QTransform placed(Point origin, double radians) {
    QTransform t;
    t.translate(origin.x, origin.y);
    t.rotate(radians * 180.0 / std::numbers::pi);
    return t;
}

QColor color(const HSB& c) { return QColor::fromHsvF(float(c.h()), float(c.s()), float(c.b()), float(c.a())); }

double seconds(Date d) { return d.secondsSince1970; }

}  // namespace

IslandTrimLayer::IslandTrimLayer(MainQueue& queue) : queue_(queue) {}

TrimPalette IslandTrimLayer::palette(IslandTrimStyle style, const SettingsStore& settings,
                                     const std::optional<HSB>& artwork) {
    return TrimPalette::make(settings.trimColor(style), style, hsb(DesignTokens::Palette::accent), artwork);
}

HSB IslandTrimLayer::hsb(const QColor& input) {
    // The system orange stands in for a colour that has no RGB form.
    const QColor rgb = input.isValid() ? input.toRgb() : DesignTokens::Palette::warning;
    const QColor hsv = rgb.toHsv();
    const double hue = std::max(0.0, double(hsv.hsvHueF()));  // -1 for greys
    return HSB(hue, hsv.hsvSaturationF(), hsv.valueF(), 1.0);
}

void IslandTrimLayer::show(const TrimLayout& layout, const std::string& key, const Path& outline,
                           const TrimPalette& palette, bool animated, double delay) {
    if (shownKey_ && *shownKey_ == key) return;
    shownKey_ = key;
    if (layout.isEmpty()) {
        shownKey_.reset();
        clearAnimations();
        opacity_ = 0;
        if (onChange) onChange();
        return;
    }
    layout_ = layout;
    outline_ = outline;
    build(TrimSupport::leavingClear(layout_, clearAreas_), outline_);
    apply(palette);
    opacity_ = 1;
    clearAnimations();
    if (animated) {
        entranceStart_ = seconds(queue_.now());
        entranceDelay_ = delay;
        runFrames(*entranceStart_ + TrimTimeline::end(delay));
    }
    if (onChange) onChange();
}

void IslandTrimLayer::hide(bool animated) {
    if (!shownKey_) return;
    shownKey_.reset();
    clearAnimations();
    opacity_ = 0;
    if (animated) {
        fadeStart_ = seconds(queue_.now());
        runFrames(*fadeStart_ + hideSeconds);
    }
    if (onChange) onChange();
}

void IslandTrimLayer::setClearAreas(std::vector<Rect> areas) {
    if (areas == clearAreas_) return;
    clearAreas_ = std::move(areas);
    if (!shownKey_) return;
    build(TrimSupport::leavingClear(layout_, clearAreas_), outline_);
    if (onChange) onChange();
}

void IslandTrimLayer::clearAnimations() {
    ticker_.cancel();
    entranceStart_.reset();
    fadeStart_.reset();
}

void IslandTrimLayer::runFrames(double until) {
    ticker_ = queue_.scheduleRepeating(kTrimFrameSeconds, 0, [this, until] {
        if (seconds(queue_.now()) >= until - 1e-6) {
            ticker_.cancel();
            entranceStart_.reset();
            fadeStart_.reset();
        }
        if (onChange) onChange();
    });
}

double IslandTrimLayer::opacity() const {
    if (fadeStart_) {
        const double t = (seconds(queue_.now()) - *fadeStart_) / hideSeconds;
        return std::clamp(1.0 - t, 0.0, 1.0);
    }
    return opacity_;
}

double IslandTrimLayer::grown() const {
    if (!entranceStart_) return 1;
    return TrimTimeline::grow(seconds(queue_.now()) - *entranceStart_, entranceDelay_);
}

double IslandTrimLayer::bloomed(int index) const {
    if (!entranceStart_) return 1;
    return TrimTimeline::bloom(index, seconds(queue_.now()) - *entranceStart_, entranceDelay_);
}

void IslandTrimLayer::build(const TrimLayout& layout, const Path& outline) {
    ++buildCount_;
    Shapes s;

    for (const auto& line : layout.vines)
        if (line.size() > 1) s.vineLines.push_back(line);
    s.vine = polylinesPath(s.vineLines);

    for (const TrimLeaf& leaf : layout.leaves) {
        const double l = leaf.length;
        QPainterPath shape;
        shape.moveTo(0, 0);
        shape.quadTo(0.5 * l, 0.42 * l, l, 0);
        shape.quadTo(0.5 * l, -0.42 * l, 0, 0);
        s.leaves.addPath(placed(leaf.base, leaf.angle).map(shape));
    }

    for (const TrimFlower& flower : layout.flowers) {
        const double r = flower.radius;
        if (flower.tone >= 0 && flower.tone < 3) {
            QPainterPath& petals = s.petals[static_cast<size_t>(flower.tone)];
            for (int64_t j = 0; j < flower.petals; ++j) {
                QPainterPath petal;
                petal.addEllipse(QRectF(-0.55 * r, -0.33 * r, 1.1 * r, 0.66 * r));
                QTransform t =
                    placed(flower.center, flower.rotation + double(j) * 2 * std::numbers::pi / double(flower.petals));
                t.translate(0.6 * r, 0);
                petals.addPath(t.map(petal));
            }
        }
        s.hearts.addEllipse(qt(flower.center), 0.32 * r, 0.32 * r);
    }

    for (const TrimSparkle& sparkle : layout.sparkles) {
        const double x = sparkle.center.x, y = sparkle.center.y, size = sparkle.size, k = 0.22 * size;
        s.sparkles.moveTo(x, y + size);
        s.sparkles.quadTo(x + k, y + k, x + size, y);
        s.sparkles.quadTo(x + k, y - k, x, y - size);
        s.sparkles.quadTo(x - k, y - k, x - size, y);
        s.sparkles.quadTo(x - k, y + k, x, y + size);
        s.sparkles.closeSubpath();
    }

    if (layout.outlinePoints) {
        s.neonLines = {*layout.outlinePoints};
        s.neon = polylinesPath(s.neonLines);
    } else if (layout.outline) {
        s.neon = IslandCoordinates::painterPath(outline);
        s.neonLines = flattened(s.neon);
    }
    shapes_ = std::move(s);
}

void IslandTrimLayer::apply(const TrimPalette& palette) {
    colors_.vine = color(palette.vine);
    colors_.leaf = color(palette.leaf);
    for (size_t i = 0; i < colors_.petals.size() && i < palette.petals.size(); ++i)
        colors_.petals[i] = color(palette.petals[i]);
    colors_.heart = color(palette.heart);
    colors_.sparkle = color(palette.sparkle);
    colors_.neon = color(palette.neon);
}

void IslandTrimLayer::paint(QPainter& painter) const {
    const double layerOpacity = opacity();
    const bool blank =
        shapes_.vine.isEmpty() && shapes_.leaves.isEmpty() && shapes_.hearts.isEmpty() && shapes_.sparkles.isEmpty() &&
        shapes_.neon.isEmpty() &&
        std::all_of(shapes_.petals.begin(), shapes_.petals.end(), [](const QPainterPath& p) { return p.isEmpty(); });
    if (blank || !(layerOpacity > 0)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double grow = grown();
    const auto drawn = [grow](const QPainterPath& whole, const std::vector<std::vector<Point>>& lines) {
        return grow >= 1 ? whole : polylinesPath(TrimTimeline::strokeEnd(lines, grow));
    };

    if (!shapes_.vine.isEmpty() && grow > 0) {
        painter.setOpacity(layerOpacity);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors_.vine, kVineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(drawn(shapes_.vine, shapes_.vineLines));
    }

    const QPainterPath* fills[] = {&shapes_.leaves,    &shapes_.petals[0], &shapes_.petals[1],
                                   &shapes_.petals[2], &shapes_.hearts,    &shapes_.sparkles};
    const QColor* fillColors[] = {&colors_.leaf,      &colors_.petals[0], &colors_.petals[1],
                                  &colors_.petals[2], &colors_.heart,     &colors_.sparkle};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < TrimTimeline::bloomLayerCount; ++i) {
        const double alpha = bloomed(i);
        if (fills[i]->isEmpty() || !(alpha > 0)) continue;
        painter.setOpacity(layerOpacity * alpha);
        painter.fillPath(*fills[i], *fillColors[i]);
    }

    if (!shapes_.neon.isEmpty() && grow > 0) {
        const QPainterPath line = drawn(shapes_.neon, shapes_.neonLines);
        painter.setBrush(Qt::NoBrush);
        // The glow: wider, fainter strokes under the line.
        const struct { double width, alpha; } glow[] = {{11, 0.08}, {8, 0.14}, {5.5, 0.22}, {3.5, 0.35}};
        for (const auto& g : glow) {
            QColor c = colors_.neon;
            c.setAlphaF(float(c.alphaF() * g.alpha * 0.9));
            painter.setOpacity(layerOpacity);
            painter.setPen(QPen(c, g.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(line);
        }
        painter.setPen(QPen(colors_.neon, kNeonWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(line);
    }
    painter.restore();
}
