#include "UI/Components/SegmentedControl.h"

#include "UI/DesignTokens.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr double kInset = 2;
constexpr int kHeight = 22;
}  // namespace

SegmentedControl::SegmentedControl(QStringList items, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), onSelect_(std::move(onSelect)) {
    setFont(DesignTokens::Typography::caption());
    setFixedHeight(kHeight);
    setAccessibleName(items_.join(QStringLiteral(", ")));
}

void SegmentedControl::setSelectedIndex(int index) {
    if (index == selected_ || index < 0 || index >= items_.size()) return;
    selected_ = index;
    update();
}

QRectF SegmentedControl::segmentRect(int index) const {
    if (items_.isEmpty()) return {};
    const QRectF inner = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    const double width = inner.width() / items_.size();
    return {inner.left() + index * width, inner.top(), width, inner.height()};
}

QSize SegmentedControl::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const auto& item : items_) widest = std::max(widest, metrics.horizontalAdvance(item));
    return {int(items_.size()) * (widest + 20) + int(2 * kInset), kHeight};
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::control);
    const QRectF bounds(rect());
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    for (int i = 0; i < items_.size(); ++i) {
        const QRectF segment = segmentRect(i);
        if (i == selected_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(DesignTokens::Palette::controlSelected);
            painter.drawRoundedRect(segment, segment.height() / 2, segment.height() / 2);
        }
        painter.setPen(i == selected_ ? DesignTokens::Palette::primaryText : DesignTokens::Palette::secondaryText);
        painter.drawText(segment, Qt::AlignCenter, items_[i]);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < items_.size(); ++i) {
        if (!segmentRect(i).contains(event->position())) continue;
        if (i != selected_) {
            selected_ = i;
            update();
        }
        if (onSelect_) onSelect_(i);
        return;
    }
}

// The release of the control's own press: the segment was picked at the press.
void SegmentedControl::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
