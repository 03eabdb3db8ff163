#pragma once

// Turns a mouse wheel over a view as the window system delivers it, and checks
// what a row that scrolls sideways does with it.
//
//   WheelSupport::expectScrollsSideways(row, lastButton);

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace WheelSupport {

// One notch of a plain wheel in Qt's eighths of a degree.
constexpr int kNotch = 120;

// Turns the wheel by `notches` (positive: down, towards the user) at `at`
// (in `window`'s coordinates) as the window system's wheel is delivered: to
// the widget there and, while none takes it, on to its parents (Qt passes an
// event it makes up itself to its receiver alone). Whether a widget took it.
inline bool turn(QWidget& window, QPoint at, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = window.childAt(at);
    if (!target) target = &window;
    for (QWidget* widget = target; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        QWheelEvent event(widget->mapFrom(&window, QPointF(at)), window.mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, -notches * kNotch), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        // Taken: handled and accepted, as Qt judges a wheel it passes on.
        if (QApplication::sendEvent(widget, &event) && event.isAccepted()) return true;
    }
    return false;
}

// Where `widget` lies in the viewport of `row`.
inline QRect inViewport(const QAbstractScrollArea& row, const QWidget& widget) {
    return {widget.mapTo(row.viewport(), QPoint(0, 0)), widget.size()};
}

// Expects `row` (on screen, its content wider than it) to scroll with the
// plain wheel and with Shift held, right for a notch down and back left for
// one up, and, turned down to its end, to show `last()` (the frame, in the
// viewport's coordinates, of what lies at the end of the row) whole.
inline void expectScrollsSideways(QAbstractScrollArea& row, const std::function<QRect()>& last) {
    QScrollBar& bar = *row.horizontalScrollBar();
    ASSERT_GT(bar.maximum(), 0) << "the row fits: nothing to scroll";
    QWidget& window = *row.window();
    const QPoint at = row.viewport()->mapTo(&window, row.viewport()->rect().center());
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        SCOPED_TRACE(modifiers == Qt::NoModifier ? "the plain wheel" : "the wheel with Shift");
        bar.setValue(0);
        QApplication::processEvents();
        EXPECT_TRUE(turn(window, at, 1, modifiers)) << "nothing took a notch down";
        EXPECT_GT(bar.value(), 0) << "a notch down did not move the row";
        turn(window, at, -1, modifiers);
        EXPECT_EQ(bar.value(), 0) << "a notch up did not move the row back";
    }
    bar.setValue(0);
    QApplication::processEvents();
    const QRect shown = row.viewport()->rect();
    ASSERT_FALSE(shown.contains(last())) << "the row's end is in view before it scrolls";
    for (int notches = 0; notches < 100 && bar.value() < bar.maximum(); ++notches) turn(window, at, 1);
    QApplication::processEvents();
    EXPECT_EQ(bar.value(), bar.maximum()) << "the wheel did not reach the end of the row";
    EXPECT_TRUE(shown.contains(last())) << "the row's end is not in view at the end of the row";
}

}  // namespace WheelSupport
