#include "UI/Components/SidewaysWheel.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

void SidewaysWheel::install(QAbstractScrollArea& row) { row.viewport()->installEventFilter(new SidewaysWheel(row)); }

SidewaysWheel::SidewaysWheel(QAbstractScrollArea& row) : QObject(&row), row_(row) {}

bool SidewaysWheel::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over the row's content reaches its viewport, which hands it to the row.
    if (event->type() != QEvent::Wheel || watched != row_.viewport()) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QScrollBar* down = row_.verticalScrollBar();
    QScrollBar* across = row_.horizontalScrollBar();
    if (down->maximum() > down->minimum() || across->maximum() <= across->minimum()) return false;
    const QPoint angle = wheel->angleDelta();
    if (std::abs(angle.y()) <= std::abs(angle.x())) return false;
    // A horizontal scroll bar takes a wheel turned up or down as a move along
    // it; Shift, which turned the wheel sideways, would make that a page.
    QWheelEvent turned(across->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                       QPoint(0, wheel->pixelDelta().y()), QPoint(0, angle.y()), wheel->buttons(),
                       wheel->modifiers() & ~Qt::ShiftModifier, wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(across, &turned);
    wheel->setAccepted(turned.isAccepted());
    return turned.isAccepted();
}
