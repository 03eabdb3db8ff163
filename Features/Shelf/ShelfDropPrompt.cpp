#include "Features/Shelf/ShelfDropPrompt.h"

#include "Features/Shelf/ShelfViewSupport.h"
#include "IslandCore/Island/SpringStepper.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kRadius = 14;
constexpr double kLineWidth = 1.5;
constexpr double kGap = 4;
constexpr double kPromptSymbolSize = 20;

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

const SpringStepper::Spring& spring() {
    static const SpringStepper::Spring s = SpringStepper::Spring::fromResponse(
        DesignTokens::Motion::viewSpring.response, DesignTokens::Motion::viewSpring.dampingFraction);
    return s;
}

}  // namespace

ShelfDropPrompt::ShelfDropPrompt(QWidget* parent) : QWidget(parent) {
    tick_.setInterval(16);
    connect(&tick_, &QTimer::timeout, this, [this] {
        if (clock_.elapsed() / 1000.0 >= SpringStepper::settlingDuration(spring())) settle();
        update();
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShelfDropPrompt::setTargeted(bool targeted) {
    if (targeted == targeted_) return;
    from_ = progress();
    targeted_ = targeted;
    animating_ = true;
    clock_.start();
    tick_.start();
    update();
}

void ShelfDropPrompt::settle() {
    animating_ = false;
    tick_.stop();
    update();
}

double ShelfDropPrompt::progress() const {
    const double target = targeted_ ? 1.0 : 0.0;
    if (!animating_) return target;
    const double f = SpringStepper::fraction(spring(), static_cast<double>(clock_.elapsed()) / 1000.0);
    return from_ + (target - from_) * f;
}

double ShelfDropPrompt::scale() const { return 1.0 + 0.02 * progress(); }

QString ShelfDropPrompt::text() const {
    return ShelfViewSupport::localized(targeted_ ? "Drop to stash" : "Drop files, text or links here");
}

const char* ShelfDropPrompt::symbol() const { return targeted_ ? "tray.and.arrow.down.fill" : "tray.and.arrow.down"; }

void ShelfDropPrompt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = std::clamp(progress(), 0.0, 1.0);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale(), scale());
    painter.translate(-centre);

    QPen border(mix(DesignTokens::Palette::tertiaryText, DesignTokens::Palette::accent, t), kLineWidth);
    border.setDashPattern({5 / kLineWidth, 4 / kLineWidth});
    border.setCapStyle(Qt::FlatCap);
    border.setJoinStyle(Qt::MiterJoin);
    border.setMiterLimit(10);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    // Room for the targeted scale, so the grown border stays inside the view.
    const double room = 0.01 * std::max(width(), height()) + kLineWidth / 2;
    const QRectF outline = QRectF(rect()).adjusted(room, room, -room, -room);
    painter.drawRoundedRect(outline, kRadius, kRadius);

    const QColor colour = mix(DesignTokens::Palette::secondaryText, DesignTokens::Palette::accent, t);
    const QFont body = DesignTokens::Typography::body();
    const QFontMetricsF metrics(body);
    const double symbolBox = SymbolTable::boxSize(kPromptSymbolSize);
    const QRectF textRect = metrics.boundingRect(QRectF(0, 0, std::max(10.0, width() - 16.0), 1000),
                                                 Qt::AlignHCenter | Qt::TextWordWrap, text());
    const double total = symbolBox + kGap + textRect.height();
    painter.setFont(body);
    if (total > outline.height() - 4) {
        // Too short for the column: the symbol beside one elided line.
        const double lineRoom = std::max(0.0, width() - 16.0 - symbolBox - kGap);
        const QString line = metrics.elidedText(text(), Qt::ElideRight, lineRoom);
        const double lineWidth = std::min(lineRoom, metrics.horizontalAdvance(line));
        const double left = centre.x() - (symbolBox + kGap + lineWidth) / 2;
        SymbolTable::paint(painter, QRectF(left, centre.y() - symbolBox / 2, symbolBox, symbolBox), symbol(),
                           kPromptSymbolSize, colour);
        painter.setPen(colour);
        painter.drawText(QRectF(left + symbolBox + kGap, 0, lineWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        return;
    }
    const double top = centre.y() - total / 2;
    SymbolTable::paint(painter, QRectF(centre.x() - symbolBox / 2, top, symbolBox, symbolBox), symbol(),
                       kPromptSymbolSize, colour);
    painter.setPen(colour);
    painter.setFont(body);
    painter.drawText(QRectF(8, top + symbolBox + kGap, width() - 16, textRect.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, text());
}
