#pragma once

// The standard views of a wing beside the notch. Each fills the space it is
// given and centres its content in it:
// - WingIcon: a symbol at size 13, semibold, in its tint;
// - WingText: a short text in the wing font; a text wider than the wing
//   (less 8 points on each side, or the inset a narrow wing sets) scrolls as
//   a marquee (24 points per second, a 24-point gap) that fades out at both
//   ends, also while it stands still (its pause before each pass, or when it
//   may not move); the text is never shortened with an ellipsis.
//   Something laid over the wing (the activity dots over its bottom-right
//   corner) is an area the text keeps its ink clear of (by a point above
//   and below, 4 beside), judged by the glyphs' outlines in the font as
//   drawn: a still text rises, or else moves left, by the least whole points
//   that clear it, staying whole and 2 points inside the wing; a moving text
//   rises clear of it, or else its slot ends a point before it. A text that
//   fits its wing but finds no still place clear of the area is crowded by
//   it (crowdedBy): whoever lays the area over the wing then gives it room
//   beside the text instead;
// - WingRing: an 18-point progress ring (its 2.5-point line inside the 18
//   points), a faint track with the completed arc from the top, clockwise, and
//   an optional symbol (size 8, bold) inside.
// WingView shows any WingContent with the matching view, or with the renderer
// a feature registered for its custom kind.

#include "IslandCore/Island/WingContent.h"
#include "IslandCore/Island/WingTint.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class MarqueeText;

namespace WingStyle {

// The palette colour of a tint role, or the poster's own colour.
QColor color(const WingTint& tint);

}  // namespace WingStyle

class WingIcon : public QWidget {
    Q_OBJECT

public:
    static constexpr double symbolSize = 13;

    WingIcon(std::string systemImage, const QColor& tint, QWidget* parent = nullptr);
    void set(std::string systemImage, const QColor& tint);
    const std::string& systemImage() const { return systemImage_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string systemImage_;
    QColor tint_;
};

class WingText : public QWidget {
    Q_OBJECT

public:
    static constexpr double padding = 8;
    static constexpr double marqueeSpeed = 24;
    static constexpr double marqueeGap = 24;
    // Black between the text's ink and the area it keeps clear of: a point
    // above and below it, and 4 beside it, so that dots just after the text
    // never read as its punctuation.
    static constexpr double keepClearMargin = 1;
    static constexpr double keepClearSideMargin = 4;
    // How near the wing's edges a text moved off its centre may come.
    static constexpr double edgeMargin = 2;

    WingText(const QString& text, const QColor& tint, QWidget* parent = nullptr);
    void set(const QString& text, const QColor& tint);
    const QString& text() const { return text_; }

    // The wing font: 12, semibold, with digits of equal width (the default
    // UI fonts' digits are tabular).
    static QFont font();
    // Width of a text in the wing font: the measure the wing widths of
    // posters are computed with (WingMetrics::setTextMeasure).
    static double textWidth(std::string_view text);

    // How far the text keeps from the wing's ends: it is shown still when it
    // fits the wing less this on each side, else it scrolls there. `padding`
    // unless a narrow wing that centres a short text sets less.
    void setInset(double points);
    double inset() const { return inset_; }

    // An area of the wing (in its coordinates) that the text's ink keeps
    // clear of; an empty one keeps nothing clear.
    void setKeepClear(const QRectF& area);
    const QRectF& keepClear() const { return keepClear_; }

    // Where the still text's baseline starts.
    QPointF textOrigin() const { return origin_; }
    // The columns the text is shown in: the wing less its inset, ending
    // before a kept-clear area the text could not otherwise avoid.
    QRectF slot() const;

    // Whether the text is shown as a scrolling marquee (it does not fit).
    bool isMarquee() const;
    MarqueeText& marquee() { return *marquee_; }

    // Whether keeping clear of `area` (in the text's coordinates) would turn
    // a text that stands still in the wing into a marquee: it fits, but has
    // no still place clear of the area. Changes nothing.
    bool crowdedBy(const QRectF& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the text goes in the wing as it is now, keeping clear of `area`.
    struct Placement {
        std::optional<QPointF> still;  // the baseline's start of a still text; none: a marquee
        double slotRight = 0;  // where the marquee's slot ends
        double lift = 0;  // how far the marquee's row rises above the middle
    };
    Placement placement(const QRectF& area) const;
    void layoutText();
    // Where a still text whose baseline would start at `origin` is drawn so
    // that its ink keeps clear of `keep`; none when moving it cannot.
    std::optional<QPointF> clearOf(const QRectF& keep, QPointF origin) const;

    QString text_;
    QString line_;  // the text as shown, on one line
    QColor tint_;
    MarqueeText* marquee_;
    double inset_ = padding;
    QRectF keepClear_;
    QPointF origin_;
    double slotRight_ = 0;
};

class WingRing : public QWidget {
    Q_OBJECT

public:
    static constexpr double diameter = 18;
    static constexpr double lineWidth = 2.5;
    static constexpr double symbolSize = 8;

    WingRing(std::optional<double> progress, const QColor& tint, std::optional<std::string> systemImage,
             QWidget* parent = nullptr);
    void set(std::optional<double> progress, const QColor& tint, std::optional<std::string> systemImage);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> progress_;
    QColor tint_;
    std::optional<std::string> systemImage_;
};

// Shows one WingContent, rebuilding its child view only when the kind of
// content (or a custom kind's argument) changes.
class WingView : public QWidget {
    Q_OBJECT

public:
    // Builds a feature's own wing view from the custom content's argument.
    using CustomRenderer = std::function<QWidget*(const std::string& argument)>;

    explicit WingView(QWidget* parent = nullptr);

    void setContent(const WingContent& content);
    const WingContent& content() const { return content_; }
    // An area of the view (in its coordinates) that something laid over it
    // draws on, such as the activity dots; a text keeps its ink clear of it
    // (also a WingText inside a feature's own view).
    void setKeepClear(const QRectF& area);
    const QRectF& keepClear() const { return keepClear_; }
    // Whether the content could not keep clear of `area` (in the view's
    // coordinates) inside the view: its text would lose its still place
    // (WingText::crowdedBy), or its symbol, ring or (in a feature's own view)
    // a shown part other than a text lies within a point of the area (4
    // beside it). Changes nothing.
    bool crowdedBy(const QRectF& area) const;
    // The view showing the content; null for empty content.
    QWidget* contentView() const { return view_; }

    // Registers the renderer of a custom kind (a feature's views do it once
    // at start-up); returns false when the kind already has one.
    static bool registerCustom(const std::string& kind, CustomRenderer renderer);

protected:
    // The content fills the contents rectangle (the whole view unless margins are set).
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Sets the content view's geometry and what it keeps clear of.
    void placeView();

    WingContent content_;
    QWidget* view_ = nullptr;
    QRectF keepClear_;
};
