#pragma once

// One line of text in a fixed-width slot. A text that fits stands still,
// left-aligned. A text wider than the slot (by more than one point) scrolls
// left in an endless loop: a second copy follows the first at `gap` points,
// and every pass starts after a pause (see MarqueeSupport). The line never
// wraps and never ends in an ellipsis; a text that does not fit fades out over
// the last 16 points of the slot's right edge (and of its left edge while it
// scrolls in under it), also while it stands still.
//
// Linux has no system switch to reduce motion, so the caller sets
// `reduceMotion` (off by default); with it on the line always stands still.
//
// The loop starts once the widget has been shown and its text measured, and
// starts again from the left, with its pause, whenever the text changes. It is
// one repeating QVariantAnimation (object name "marqueeLoop") whose value is
// the time into the current cycle.

#include "IslandCore/Foundation/MarqueeSupport.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

class MarqueeText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(double speed READ speed WRITE setSpeed)
    Q_PROPERTY(double gap READ gap WRITE setGap)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion)

public:
    explicit MarqueeText(QWidget* parent = nullptr);

    QString text() const { return lineText; }
    void setText(const QString& text);

    QColor color() const { return lineColor; }
    void setColor(const QColor& color);

    // Points per second.
    double speed() const { return pointsPerSecond; }
    void setSpeed(double pointsPerSecond);

    // Points between the end of one copy and the start of the next.
    double gap() const { return gapPoints; }
    void setGap(double points);

    bool reduceMotion() const { return motionReduced; }
    void setReduceMotion(bool on);

    // Natural single-line width of the text in the widget's font, in points.
    double textWidth() const { return measuredWidth; }
    // Whether the loop is running (the second copy is shown).
    bool isScrolling() const { return loop.has_value(); }
    // Horizontal offset of the row of copies: 0 or negative.
    double offset() const { return rowOffset; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measure();
    // Starts, stops or (with `restart`) rewinds the loop to match the current
    // text, width, speed, gap and motion setting.
    void updateLoop(bool restart);
    void applyElapsed(double secondsIntoCycle);

    QString lineText;
    QColor lineColor = Qt::white;
    double pointsPerSecond = 24;
    double gapPoints = 24;
    bool motionReduced = false;

    double measuredWidth = 0;
    bool rowShown = false;  // true once the widget has first been shown
    std::optional<MarqueeSupport::Loop> loop;
    double rowOffset = 0;
    QVariantAnimation* loopAnimation = nullptr;
};
