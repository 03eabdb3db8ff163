#include "UI/Components/IconButton.h"

#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QEvent>
#include <QPainter>

IconButton::IconButton(std::string systemImage, const QString& label, const QColor& tint,
                       std::function<void()> action, QWidget* parent) :
    QAbstractButton(parent), systemImage_(std::move(systemImage)), tint_(tint), action_(std::move(action)) {
    setFixedSize(diameter, diameter);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
    setLabel(label);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

void IconButton::setSystemImage(std::string systemImage) {
    systemImage_ = std::move(systemImage);
    update();
}

void IconButton::setLabel(const QString& label) {
    setToolTip(label);
    setAccessibleName(label);
}

void IconButton::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

bool IconButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        hovering_ = true;
        update();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        hovering_ = false;
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hovering_ ? DesignTokens::Palette::controlHover : DesignTokens::Palette::control);
    painter.drawEllipse(QRectF(rect()));
    SymbolTable::paint(painter, QRectF(rect()), systemImage_, symbolSize, tint_);
}
