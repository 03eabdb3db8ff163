#include "Island/ActivityDots.h"

#include "Services/Shell/AppResources.h"
#include "UI/DesignTokens.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ActivityDots::ActivityDots(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ActivityDots::set(int64_t count, int64_t index) {
    count_ = std::max<int64_t>(count, 0);
    index_ = index;
    // "%lld of %lld", counted from 1.
    QString label = QString::fromStdString(AppResources::localized("%lld of %lld"));
    label.replace(label.indexOf(QStringLiteral("%lld")), 4, QString::number(index + 1));
    label.replace(label.indexOf(QStringLiteral("%lld")), 4, QString::number(count));
    setAccessibleName(label);
    updateGeometry();
    update();
}

int ActivityDots::dotCount() const { return int(std::min<int64_t>(count_, maxDots)); }

int ActivityDots::filledDot() const { return int(std::clamp<int64_t>(index_, 0, maxDots - 1)); }

QSize ActivityDots::sizeHint() const {
    const int n = dotCount();
    const double width = n == 0 ? 0 : n * dotSize + (n - 1) * spacing;
    return {int(std::ceil(width + trailingMargin)), int(std::ceil(dotSize + bottomMargin))};
}

QRectF ActivityDots::dotsRect() const {
    const int n = dotCount();
    if (n == 0) return {};
    const double width = n * dotSize + (n - 1) * spacing;
    return {this->width() - trailingMargin - width, height() - bottomMargin - dotSize, width, dotSize};
}

void ActivityDots::paintEvent(QPaintEvent*) {
    const QRectF row = dotsRect();
    if (row.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < dotCount(); ++i) {
        painter.setBrush(i == filledDot() ? DesignTokens::Palette::primaryText : DesignTokens::Palette::tertiaryText);
        painter.drawEllipse(QRectF(row.left() + i * (dotSize + spacing), row.top(), dotSize, dotSize));
    }
}
