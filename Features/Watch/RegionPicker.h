#pragma once

// The editor's region picker: "Drag over the part to watch" with the
// template's hint, above a canvas that shows the chosen window's still,
// fitted and centred, with the selection overlay on top. The region is kept
// in fractions of the window, so resizing the editor only rescales it.

#include "IslandCore/Foundation/Geometry.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class WatchEditorModel;

// The selection drawn over the still: everything outside it shaded with
// black at 45 %, a 2-point orange border inside its edge. Any drag draws a
// new rectangle (there are no handles): it is recognised after 2 points of
// movement, clamped to the overlay, and taken only while wider and taller
// than 4 points; the end of every drag commits. A press takes the keyboard
// focus: Escape during a drag gives it up, the selection back as it was
// before the press and nothing committed; Escape otherwise goes on to the
// editor.
class SelectionOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr double dragThreshold = 2;
    static constexpr double smallestSide = 4;
    static constexpr double shadeOpacity = 0.45;
    static constexpr double borderWidth = 2;
    static const QColor borderColor;

    SelectionOverlay(std::function<Rect()> region, std::function<void(const Rect&)> setRegion,
                     std::function<void()> onCommit, QWidget* parent = nullptr);

    // The selection in the overlay's points.
    QRectF selection() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointF clamped(QPointF point) const;

    std::function<Rect()> region_;
    std::function<void(const Rect&)> setRegion_;
    std::function<void()> onCommit_;
    std::optional<QPointF> press_;
    // The selection at the press, for a drag given up.
    Rect before_;
    // The anchor of the drag in progress, once recognised.
    std::optional<QPointF> start_;
};

// The dark canvas with the still (or "Capturing…" / "Choose a window on the left").
class RegionCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumCanvasHeight = 240;

    explicit RegionCanvas(WatchEditorModel& model, QWidget* parent = nullptr);

    void refresh();
    SelectionOverlay* overlay() const { return overlay_; }
    // Where the still is drawn, in the canvas's points; empty without a still.
    QRectF stillRect() const;
    QString placeholder() const;
    QSize sizeHint() const override { return {520, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    WatchEditorModel& model_;
    QImage still_;
    const void* stillSource_ = nullptr;
    SelectionOverlay* overlay_;
};

class RegionPicker : public QWidget {
    Q_OBJECT

public:
    explicit RegionPicker(WatchEditorModel& model, QWidget* parent = nullptr);

    void refresh();
    RegionCanvas* canvas() const { return canvas_; }
    QLabel* hintLabel() const { return hint_; }

private:
    WatchEditorModel& model_;
    QLabel* hint_;
    RegionCanvas* canvas_;
};
