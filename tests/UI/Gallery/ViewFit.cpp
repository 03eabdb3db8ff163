#include "tests/UI/Gallery/ViewFit.h"

#include "UI/Components/BloomBar.h"
#include "UI/Components/MarqueeText.h"
#include "tests/UI/RenderSupport.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QScreen>
#include <QScrollBar>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace ViewFit {

namespace {

// Half a point of slack for rounding and antialiased edges; a point for text,
// whose measured ink may reach a pixel beyond what is drawn.
constexpr double kSlack = 0.5;
constexpr double kTextSlack = 1.0;
// Points at a marquee's edge in which cut text must be faint.
constexpr int kFadeProbe = 6;

// A paint engine that draws nothing and notes every piece of text and where
// everything else goes.
class TextRecordingEngine final : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { shape(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { shape(r); }
    void drawPath(const QPainterPath& path) override {
        // A stroke reaches half its width beyond the path.
        const double half = painter()->pen().style() == Qt::NoPen ? 0 : painter()->pen().widthF() / 2;
        shape(path.boundingRect().adjusted(-half, -half, half, half));
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        shape(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override {
        shape(QPolygonF(QPolygon(QList<QPoint>(points, points + count))).boundingRect());
    }
    Type type() const override { return QPaintEngine::User; }

    void shape(const QRectF& bounds) {
        const QPainter* p = painter();
        shapes.push_back({p->deviceTransform().mapRect(bounds), dynamic_cast<const QWidget*>(p->device())});
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QPainter* p = painter();
        const QTransform toDevice = p->deviceTransform();
        const QFontMetricsF metrics(item.font());
        const QString text = item.text();
        QRectF ink = text.trimmed().isEmpty() ? QRectF() : metrics.tightBoundingRect(text).translated(at);
        if (ink.isEmpty()) return;
        // While a widget paints, the painter's device is that widget.
        QPainterPath outline;
        outline.addText(at, item.font(), text);
        PaintedText painted{text, toDevice.mapRect(ink), QRectF(), dynamic_cast<const QWidget*>(p->device()),
                            toDevice.map(outline)};
        QRectF clip;
        if (!systemClip().isEmpty()) clip = systemClip().boundingRect();
        if (p->hasClipping()) {
            const QRectF own = toDevice.mapRect(p->clipBoundingRect());
            clip = clip.isNull() ? own : clip.intersected(own);
        }
        painted.clip = clip;
        texts.push_back(std::move(painted));
    }

    std::vector<PaintedText> texts;
    std::vector<PaintedShape> shapes;
};

class TextRecordingDevice final : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : size_(size) {}
    ~TextRecordingDevice() override = default;

    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<PaintedText>& texts() { return engine_.texts; }
    std::vector<PaintedShape>& shapes() { return engine_.shapes; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        // The resolution of an image, so fonts come out as they are drawn there.
        static const QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX: return probe.logicalDpiX();
        case PdmDpiY: return probe.logicalDpiY();
        case PdmPhysicalDpiX: return probe.physicalDpiX();
        case PdmPhysicalDpiY: return probe.physicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize size_;
    mutable TextRecordingEngine engine_;
};

bool shown(const QWidget& widget, const QWidget& root) {
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        if (w->isHidden()) return false;
        if (w == &root) return true;
    }
    return true;
}

// The viewport of a scroll area the widget sits in (below `root`), if any.
const QWidget* scrolledIn(const QWidget& widget, const QWidget& root) {
    for (const QWidget* w = widget.parentWidget(); w && w != &root; w = w->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return w;
    return nullptr;
}

bool isViewport(const QWidget& widget) {
    auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

bool inside(const QRectF& inner, const QRectF& outer, double slack = kSlack) {
    return inner.left() >= outer.left() - slack && inner.top() >= outer.top() - slack &&
           inner.right() <= outer.right() + slack && inner.bottom() <= outer.bottom() + slack;
}

// A marquee draws its whole text and scrolls it under its faded edges.
bool isMarquee(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const MarqueeText*>(w)) return true;
    return false;
}

QString rectText(const QRectF& r) {
    return QStringLiteral("(%1,%2 %3×%4)")
        .arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

bool managedByLayout(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(&widget)) >= 0;
}

// Whether the box layouts of the parent hold the widget directly or in a nested layout.
bool laidOut(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    if (!parent || !parent->layout()) return false;
    std::vector<const QLayout*> layouts{parent->layout()};
    while (!layouts.empty()) {
        const QLayout* layout = layouts.back();
        layouts.pop_back();
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget() == &widget) return true;
            if (item->layout()) layouts.push_back(item->layout());
        }
    }
    return managedByLayout(widget);
}

// The most frequent colour of an area of the picture.
QColor commonColour(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); y += 2)
        for (int x = clipped.left(); x <= clipped.right(); x += 2) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most) best = colour, most = count;
    return QColor::fromRgba(best);
}

// The classes and names of a widget and its ancestors: what a style sheet's
// selectors can tell apart about a window made under it.
QString styleChain(const QWidget& widget) {
    QString chain;
    for (const QWidget* w = &widget; w; w = w->parentWidget())
        chain +=
            QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName() + QLatin1Char('>');
    return chain;
}

// How many pixels a menu made under `widget` leaves undrawn (its background
// included): none when it is opaque, as a window without an alpha channel
// needs it to be.
int menuHoles(QWidget& widget) {
    QMenu menu(&widget);
    menu.addAction(QStringLiteral("Copy"));
    menu.ensurePolished();
    menu.adjustSize();
    QImage image(menu.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    menu.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    int holes = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) < 255) ++holes;
    return holes;
}

}  // namespace

std::vector<PaintedText> paintedTexts(QWidget& root) {
    TextRecordingDevice device(root.size());
    root.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return std::move(device.texts());
}

std::vector<PaintedShape> paintedShapes(QWidget& root) {
    TextRecordingDevice device(root.size());
    root.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return std::move(device.shapes());
}

QRect inWindow(const QWidget& widget, const QWidget& window) {
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

QString describe(const QWidget& widget) {
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) name += QLatin1Char('#') + widget.objectName();
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text().isEmpty() ? button->toolTip() : button->text();
    if (!text.isEmpty()) name += QStringLiteral(" \"") + text.left(40) + QLatin1Char('"');
    return name;
}

Findings check(QWidget& window, QWidget& area, const Options& options) {
    Findings findings;
    const QRect areaRect = inWindow(area, window);
    const QRect windowRect = window.rect();
    // A bloom's canvas reaches beyond the bar it decorates; what it draws does not.
    const auto isOverlay = [&](const QWidget& w) {
        return qobject_cast<const BloomBar*>(&w) ||
               std::find(options.overlays.begin(), options.overlays.end(), &w) != options.overlays.end();
    };

    std::vector<QRect> viewports;
    const QList<QWidget*> all = area.findChildren<QWidget*>();
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(&area))
        viewports.push_back(inWindow(*scroll->viewport(), window));
    for (QWidget* widget : all)
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(widget); scroll && shown(*scroll, area))
            viewports.push_back(inWindow(*scroll->viewport(), window));
    // Lists whose content is wider than they are: a row that scrolls sideways.
    std::vector<QRect> sideways;
    for (QWidget* widget : QList<QWidget*>{&area} + all)
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(widget);
            scroll && shown(*scroll, area) && scroll->horizontalScrollBar()->maximum() > 0)
            sideways.push_back(inWindow(*scroll->viewport(), window));
    for (QWidget* widget : all) {
        if (!shown(*widget, area) || isOverlay(*widget)) continue;
        const QRect rect = inWindow(*widget, window);
        QWidget* parent = widget->parentWidget();
        const bool scrolled = scrolledIn(*widget, area) != nullptr;
        // Content of a list scrolls under the list's edges; what it holds must
        // still fit it, and across a list that scrolls one way only, the list.
        if (const QWidget* viewport = scrolledIn(*widget, area)) {
            auto* list = qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget());
            const QRect v = inWindow(*viewport, window);
            const bool acrossScrolls = list->horizontalScrollBar()->maximum() > 0;
            const bool downScrolls = list->verticalScrollBar()->maximum() > 0;
            if ((!acrossScrolls && (rect.left() < v.left() - kSlack || rect.right() > v.right() + kSlack)) ||
                (!downScrolls && (rect.top() < v.top() - kSlack || rect.bottom() > v.bottom() + kSlack)))
                findings.faults << QStringLiteral("%1 %2 is cut by the edge of its list %3")
                                       .arg(describe(*widget), rectText(rect), rectText(v));
        }
        if (!scrolled && !inside(rect, areaRect))
            findings.faults << QStringLiteral("%1 %2 lies outside its area %3")
                                   .arg(describe(*widget), rectText(rect), rectText(areaRect));
        else if (!scrolled && !inside(rect, windowRect))
            findings.faults << QStringLiteral("%1 %2 lies outside the window").arg(describe(*widget), rectText(rect));
        else if (parent && parent != &area && !isViewport(*parent) && !inside(rect, inWindow(*parent, window)))
            findings.faults << QStringLiteral("%1 %2 is cut by %3 %4")
                                   .arg(describe(*widget), rectText(rect), describe(*parent),
                                        rectText(inWindow(*parent, window)));
    }

    // Siblings that a layout places never overlap, unless it squeezed them.
    for (QWidget* parent : QList<QWidget*>{&area} + all) {
        if (!shown(*parent, area) || !parent->layout()) continue;
        std::vector<QWidget*> placed;
        for (QObject* child : parent->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden() && !isOverlay(*w) && laidOut(*w))
                placed.push_back(w);
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const QRect overlap = placed[i]->geometry().intersected(placed[j]->geometry());
                if (overlap.width() > 1 && overlap.height() > 1)
                    findings.faults << QStringLiteral("%1 and %2 overlap in %3")
                                           .arg(describe(*placed[i]), describe(*placed[j]), describe(*parent));
            }
    }

    // Text, as drawn.
    std::vector<PaintedText> texts;
    for (PaintedText& t : paintedTexts(window))
        if (t.ink.intersects(QRectF(areaRect)) || inside(t.ink, QRectF(areaRect))) texts.push_back(std::move(t));
    // Text a list scrolled under its top or bottom edge (or, in a row that
    // scrolls sideways, its left or right edge) is cut by that edge only, or
    // wholly hidden under it.
    const auto cutByListEdge = [&](const PaintedText& t) {
        return std::any_of(viewports.begin(), viewports.end(), [&](const QRect& v) {
            const QRectF list(v);
            const bool scrollsSideways = std::find(sideways.begin(), sideways.end(), v) != sideways.end();
            return !t.clip.isNull() && inside(t.clip, list) && !inside(t.ink, list) &&
                   (scrollsSideways ||
                    (t.ink.left() >= t.clip.left() - kTextSlack && t.ink.right() <= t.clip.right() + kTextSlack)) &&
                   (!t.ink.intersects(list) || inside(t.ink.intersected(list), t.clip, kTextSlack));
        });
    };
    const auto inList = [&](const PaintedText& t) {
        return std::any_of(viewports.begin(), viewports.end(),
                           [&](const QRect& v) { return inside(t.clip, QRectF(v)); });
    };
    // The window as drawn over black, made when first needed.
    QImage drawn;
    const auto picture = [&]() -> const QImage& {
        if (drawn.isNull()) drawn = RenderSupport::render(window, Qt::black);
        return drawn;
    };
    // Whether text cut at the edge x fades out there: its last points at
    // that edge are clearly fainter than its brightest ink.
    const auto fadesAt = [&](const PaintedText& t, double edge, bool right) {
        const QImage& image = picture();
        const QRect seen = t.ink.intersected(t.clip).toAlignedRect().intersected(image.rect());
        const int from = right ? int(std::floor(edge)) - kFadeProbe : int(std::ceil(edge));
        const QRect strip = QRect(from, seen.top(), kFadeProbe, seen.height()).intersected(seen);
        const auto brightest = [&](const QRect& r) {
            int best = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) best = std::max(best, qGray(image.pixel(x, y)));
            return best;
        };
        return brightest(strip) < 0.6 * brightest(seen);
    };
    for (const PaintedText& t : texts) {
        if (cutByListEdge(t)) continue;
        // What is seen of a marquee is what its clip lets through; where its
        // clip cuts the text, the text fades out.
        const bool marquee = isMarquee(t.widget) && !t.clip.isNull();
        const QRectF seen = marquee ? t.ink.intersected(t.clip) : t.ink;
        if (marquee && !seen.isEmpty()) {
            if (t.ink.right() > t.clip.right() + kTextSlack && !fadesAt(t, t.clip.right(), true))
                findings.faults << QStringLiteral("text \"%1\" %2 is cut at %3 without fading out")
                                       .arg(t.text, rectText(t.ink), rectText(t.clip));
            if (t.ink.left() < t.clip.left() - kTextSlack && !fadesAt(t, t.clip.left(), false))
                findings.faults << QStringLiteral("text \"%1\" %2 is cut at %3 without fading in")
                                       .arg(t.text, rectText(t.ink), rectText(t.clip));
        }
        if (!inList(t) && !inside(seen, QRectF(areaRect), kTextSlack))
            findings.faults << QStringLiteral("text \"%1\" %2 lies outside its area %3")
                                   .arg(t.text, rectText(seen), rectText(areaRect));
        else if (!t.clip.isNull() && !inside(seen, t.clip, kTextSlack))
            findings.faults
                << QStringLiteral("text \"%1\" %2 is cut at %3").arg(t.text, rectText(t.ink), rectText(t.clip));
    }
    // Where text overlaps other text, as seen.
    const auto shownInk = [](const PaintedText& t) { return t.clip.isNull() ? t.ink : t.ink.intersected(t.clip); };
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const QRectF both = shownInk(texts[i]).intersected(shownInk(texts[j]));
            if (both.width() > 1 && both.height() > 1)
                findings.faults << QStringLiteral("text \"%1\" %2 overlaps \"%3\" %4")
                                       .arg(texts[i].text, rectText(texts[i].ink), texts[j].text,
                                            rectText(texts[j].ink));
        }

    // What an overlay draws keeps clear of the glyphs others draw, as seen.
    if (!options.overlays.empty()) {
        const auto drawnBy = [](const QWidget* widget, const QWidget* overlay) {
            for (const QWidget* w = widget; w; w = w->parentWidget())
                if (w == overlay) return true;
            return false;
        };
        const auto shownGlyphs = [](const PaintedText& t) {
            if (t.clip.isNull()) return t.outline;
            QPainterPath clip;
            clip.addRect(t.clip);
            return t.outline.intersected(clip);
        };
        const std::vector<PaintedShape> shapes = paintedShapes(window);
        for (const QWidget* overlay : options.overlays) {
            if (!overlay || !shown(*overlay, area)) continue;
            for (const PaintedShape& shape : shapes) {
                if (!drawnBy(shape.widget, overlay)) continue;
                const QRectF near = shape.bounds.adjusted(-kSlack, -kSlack, kSlack, kSlack);
                for (const PaintedText& t : texts)
                    if (!drawnBy(t.widget, overlay) && shownGlyphs(t).intersects(near))
                        findings.faults << QStringLiteral("%1 draws %2 on or against the glyphs of \"%3\" %4")
                                               .arg(describe(*overlay), rectText(shape.bounds), t.text,
                                                    rectText(t.outline.boundingRect()));
            }
        }
    }

    // A window made under the view (a menu, a tooltip) draws its own opaque
    // background: what makes the view see-through does not reach it.
    std::set<QString> probed;
    for (QWidget* widget : QList<QWidget*>{&area} + all) {
        if (!widget->testAttribute(Qt::WA_StyleSheet) || !probed.insert(styleChain(*widget)).second) continue;
        if (const int holes = menuHoles(*widget))
            findings.faults << QStringLiteral("a menu made under %1 leaves %2 of its pixels undrawn")
                                   .arg(describe(*widget))
                                   .arg(holes);
    }

    if (options.listsOnBlack && !viewports.empty()) {
        for (const QRect& viewport : viewports) {
            const QColor colour = commonColour(picture(), viewport);
            if (std::max({colour.red(), colour.green(), colour.blue()}) > 24)
                findings.faults << QStringLiteral("the list at %1 is drawn on %2, not the island's black")
                                       .arg(rectText(viewport), colour.name());
        }
    }
    return findings;
}

}  // namespace ViewFit
