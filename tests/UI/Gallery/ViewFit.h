#pragma once

// Whether a view fits the room it is given, as a person looking at it would
// judge: nothing cut at the edge of its area or the window, no text cut by
// the widget that draws it, no two pieces of text or laid-out siblings on top
// of each other, nothing an overlay draws on or against a glyph, and every
// list drawn on the island's black.
//
//   ViewFit::Findings findings = ViewFit::check(window, body, {.listsOnBlack = true});
//   EXPECT_TRUE(findings.empty()) << findings.text();
//
// The text is found by drawing the window once through a paint engine that
// records where every piece of text goes (its ink and its glyphs' outlines,
// in window coordinates) and how it was clipped, and where everything else
// is drawn.

#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace ViewFit {

// A piece of text as drawn: what, its ink and the clip it was drawn under
// (both in the coordinates of the widget the drawing started from), and the
// widget that drew it.
struct PaintedText {
    QString text;
    QRectF ink;
    QRectF clip;  // null when nothing clipped it
    const QWidget* widget = nullptr;
    QPainterPath outline;  // the glyphs' outlines, as drawn
};

// Anything else drawn (a shape, a fill, a picture): where, and by which widget.
struct PaintedShape {
    QRectF bounds;
    const QWidget* widget = nullptr;
};

// Draws `root` with its children and returns every piece of text.
std::vector<PaintedText> paintedTexts(QWidget& root);
// The same for everything but text.
std::vector<PaintedShape> paintedShapes(QWidget& root);

struct Options {
    // Every list (scroll area) in the area must show the island's black.
    bool listsOnBlack = false;
    // Widgets that are laid over others on purpose (badges, overlays): they
    // may overlap other widgets, but what they draw keeps half a point clear
    // of every glyph drawn by others.
    std::vector<const QWidget*> overlays;
};

struct Findings {
    QStringList faults;
    bool empty() const { return faults.isEmpty(); }
    QString text() const { return faults.join(QLatin1Char('\n')); }
};

// Checks `area` (a widget inside `window`, e.g. a section's body or a
// settings page) and everything in it:
// - every visible widget lies inside the area and the window;
// - every visible widget lies inside its parent (scrolled content excepted);
// - no two visible siblings that a layout places overlap;
// - every piece of text lies inside the area and inside the clip it is drawn
//   under (text in a scrolled list may go under the list's edge, and a
//   marquee's text scrolls under its own edges, where it fades out);
// - no two pieces of text overlap;
// - nothing an overlay draws lies on or against the glyphs of text drawn by
//   another widget;
// - a menu made under any widget of the area draws every one of its pixels
//   (no style sheet that makes the view see-through reaches it);
// - with listsOnBlack, every scroll area's background is the island's black.
Findings check(QWidget& window, QWidget& area, const Options& options = {});

// Where a widget lies in the window's coordinates.
QRect inWindow(const QWidget& widget, const QWidget& window);

// A short name of a widget for messages: class, object name, text.
QString describe(const QWidget& widget);

}  // namespace ViewFit
