#include "UI/Components/BloomBar.h"

#include "IslandCore/Foundation/BloomSupport.h"
#include "UI/DesignTokens.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QColor colorOf(const HSB& hsb, double opacity) {
    QColor color = QColor::fromHsvF(static_cast<float>(hsb.h()), static_cast<float>(hsb.s()),
                                    static_cast<float>(hsb.b()), static_cast<float>(hsb.a()));
    color.setAlphaF(static_cast<float>(std::clamp(hsb.a() * opacity, 0.0, 1.0)));
    return color;
}

// The tint as hue, saturation and brightness; an invalid colour is pink.
HSB hsbOf(const QColor& tint) {
    QColor rgb = tint.isValid() ? tint.toRgb() : DesignTokens::Palette::pink;
    float h = 0, s = 0, v = 0, a = 1;
    rgb.getHsvF(&h, &s, &v, &a);
    return HSB(h < 0 ? 0 : h, s, v, a);  // grey has no hue (-1)
}

QPointF toQt(const Point& p) { return {p.x, p.y}; }

// A lens of length 2r from the origin along +x, rotated by `angle` and moved
// so that the origin lies on `tip`.
QPainterPath leafShape(double r, double angle, const Point& tip) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.quadTo(r, -0.8 * r, 2 * r, 0);
    path.quadTo(r, 0.8 * r, 0, 0);
    path.closeSubpath();
    QTransform transform;
    transform.translate(tip.x, tip.y);
    transform.rotateRadians(angle);
    return transform.map(path);
}

void strokeVine(QPainter& painter, double to, double cy, bool front, const QColor& color, double lineWidth) {
    QPainterPath path;
    for (const auto& run : BloomSupport::vineRuns(to, cy, front)) {
        path.moveTo(toQt(run.front()));
        for (size_t i = 1; i < run.size(); ++i) path.lineTo(toQt(run[i]));
    }
    if (path.isEmpty()) return;
    painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

}  // namespace

BloomBar::BloomBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(canvasHeight);
}

void BloomBar::setFraction(double fraction) {
    if (fraction == fraction_) return;
    fraction_ = fraction;
    update();
}

void BloomBar::setTint(const QColor& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void BloomBar::setBarHeight(double points) {
    if (points == barHeight_) return;
    barHeight_ = points;
    update();
}

void BloomBar::setSeed(uint64_t seed) {
    if (seed == seed_) return;
    seed_ = seed;
    update();
}

void BloomBar::setBlossomScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    update();
}

void BloomBar::setUpAtEnds(double points) {
    if (points == upAtEnds_) return;
    upAtEnds_ = points;
    update();
}

void BloomBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, width(), fraction_, tint_, barHeight_, seed_, scale_, upAtEnds_);
}

void BloomBar::draw(QPainter& painter, double width, double fraction, const QColor& tint, double barHeight,
                    uint64_t seed, double scale, double upAtEnds) {
    if (!std::isfinite(fraction)) fraction = 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const double cy = canvasHeight / 2.0;
    const double h = barHeight / 2;
    const double fill = width * std::clamp(fraction, 0.0, 1.0);
    const BloomSupport::Palette palette = BloomSupport::palette(hsbOf(tint));

    // Track.
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::control);
    painter.drawRoundedRect(QRectF(0, cy - h, width, barHeight), h, h);

    // The vine behind the track, the fill (at least a round dot), the vine in front.
    strokeVine(painter, fill, cy, false, colorOf(palette.vine, 0.45), 1.5);
    if (fill > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(0, cy - h, std::max(fill, barHeight), barHeight), h, h);
    }
    strokeVine(painter, fill, cy, true, colorOf(palette.vine, 1), 1.7);

    for (const Blossom& blossom : BloomSupport::blossoms(width, seed, upAtEnds)) {
        const double b = BloomSupport::bloom(blossom, fraction);
        if (!(b > 0)) continue;
        const double s = blossom.scale * scale;
        const BloomSupport::Stem stem = BloomSupport::stem(blossom, width, cy, b, scale);
        const QColor petalColor = colorOf(BloomSupport::blossomColor(palette, blossom), 1);

        QPainterPath stemPath;
        stemPath.moveTo(toQt(stem.base));
        stemPath.quadTo(toQt(stem.control), toQt(stem.tip));
        painter.setPen(QPen(colorOf(palette.vine, b), 1.1, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(stemPath);
        painter.setPen(Qt::NoPen);

        // Leaves point away from the vine: up for blossoms on the upper side.
        const double leafAngle = stem.sway - blossom.side * std::numbers::pi / 2;
        switch (blossom.kind) {
        case Blossom::Kind::leaf: {
            const double r = b * s * 5.5;
            if (r <= 0.2) break;
            painter.fillPath(leafShape(r, leafAngle, stem.tip), colorOf(palette.leaf, b));
            break;
        }
        case Blossom::Kind::bud: {
            const double r = b * s * 3;
            if (r > 0.2) painter.fillPath(leafShape(r, leafAngle, stem.tip), colorOf(palette.leaf, b));
            QColor bud = petalColor;
            bud.setAlphaF(static_cast<float>(b));
            painter.setBrush(bud);
            const double radius = b * s * 2.2;
            painter.drawEllipse(toQt(stem.tip), radius, radius);
            break;
        }
        case Blossom::Kind::flower: {
            const double R = b * s * 4.3;
            QColor petal = petalColor;
            petal.setAlphaF(static_cast<float>(0.92 * b));
            painter.setBrush(petal);
            for (int j = 0; j < blossom.petals; ++j) {
                const double phi = blossom.phase + stem.sway + j * 2 * std::numbers::pi / blossom.petals;
                painter.save();
                painter.translate(stem.tip.x + 0.62 * R * std::cos(phi), stem.tip.y + 0.62 * R * std::sin(phi));
                painter.rotate(phi * 180 / std::numbers::pi);
                painter.drawEllipse(QRectF(-0.55 * R, -0.32 * R, 1.1 * R, 0.64 * R));
                painter.restore();
            }
            painter.setBrush(colorOf(palette.heart, b));
            painter.drawEllipse(toQt(stem.tip), 0.32 * R, 0.32 * R);
            break;
        }
        }
    }
    painter.restore();
}
