#pragma once

// The standard views of a wing beside the notch. Each fills the space it is
// given and centres its content in it:
// - WingIcon: a symbol at size 13, semibold, in its tint;
// - WingText: a short text in the wing font; a text wider than the wing
//   (less 8 points on each side) scrolls as a marquee (24 points per second,
//   a 24-point gap) that fades out at both ends. While the marquee stands
//   still (its pause before each pass, or when it may not move) the text is
//   shown cut to the slot with a trailing "…", never cut through a glyph;
// - WingRing: an 18-point progress ring (its 2.5-point line inside the 18
//   points), a faint track with the completed arc from the top, clockwise, and
//   an optional symbol (size 8, bold) inside.
// WingView shows any WingContent with the matching view, or with the renderer
// a feature registered for its custom kind.

#include "IslandCore/Island/WingContent.h"
#include "IslandCore/Island/WingTint.h"

#include <QColor>
#include <QFont>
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

    WingText(const QString& text, const QColor& tint, QWidget* parent = nullptr);
    void set(const QString& text, const QColor& tint);
    const QString& text() const { return text_; }

    // The wing font: 12, semibold, with digits of equal width (the default
    // UI fonts' digits are tabular).
    static QFont font();
    // Width of a text in the wing font: the measure the wing widths of
    // posters are computed with (WingMetrics::setTextMeasure).
    static double textWidth(std::string_view text);

    // Whether the text is shown as a scrolling marquee (it does not fit).
    bool isMarquee() const;
    MarqueeText& marquee() { return *marquee_; }
    // Whether the text is drawn shortened with "…": it does not fit and the
    // marquee stands still.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutText();
    // Shows the moving marquee, or the shortened text while it stands still.
    void followMarquee();

    QString text_;
    QColor tint_;
    MarqueeText* marquee_;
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
    WingContent content_;
    QWidget* view_ = nullptr;
};
