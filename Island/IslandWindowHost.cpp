#include "Island/IslandWindowHost.h"

#include "Island/IslandCanvas.h"
#include "Island/IslandCoordinates.h"
#include "Island/IslandPanel.h"
#include "Island/PassthroughOverlay.h"
#include "IslandCore/Island/SilhouettePath.h"
#include "IslandCore/Island/TrimSupport.h"
#include "Platform/EventMonitorBackend.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Services/Island/IslandProbe.h"
#include "Settings/SettingsStore.h"

#include <QRegion>
#include <QVariant>
#include <QWindow>

#include <charconv>
#include <cmath>

namespace {

void appendNumber(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendColor(std::string& out, const HSB& c) {
    for (double v : {c.h(), c.s(), c.b(), c.a()}) {
        appendNumber(out, v);
        out += ',';
    }
    out.back() = ';';
}

}  // namespace

IslandWindowHost::IslandWindowHost(QWidget* rootView, QWidget* overlay, PanelWindows& windows, MainQueue& queue,
                                   const SettingsStore& settings)
    : windows_(windows), queue_(queue), settings_(settings), panel_(std::make_unique<IslandPanel>(windows)) {
    canvas_ = new IslandCanvas(rootView, overlay, queue, panel_.get());
    canvas_->onOutlineChanged = [this] { updateShape(); };
    compositorWatch_ = windows_.compositingChanged().sink([this](std::monostate) { followCompositor(); });
}

IslandWindowHost::~IslandWindowHost() { canvas_->onOutlineChanged = nullptr; }

void IslandWindowHost::place(const NotchMetrics& metrics, IslandPresentation presentation, double compactExtraWidth) {
    frame_ = layout.windowFrame(metrics);
    const bool screenChanged = metrics_ && !(metrics_->screenFrame == metrics.screenFrame);
    if (screenChanged) panel_->setWindowOpacity(0);
    metrics_ = metrics;

    panel_->setGeometry(IslandCoordinates::toGlobal(frame_));
    canvas_->setGeometry(panel_->rect());
    canvas_->layoutLayers();
    reshape(presentation, compactExtraWidth, false);

    if (onScreen_) {
        panel_->show();
        panel_->raise();
    }
    panel_->keepAboveOnAllWorkspaces();
    updateShape();

    if (screenChanged) {
        AliveToken::Guard alive = alive_.guard();
        IslandPanel* panel = panel_.get();
        queue_.post([alive, panel] {
            if (alive) panel->setWindowOpacity(1);
        });
    }
}

void IslandWindowHost::setShown(bool shown) {
    if (shown == onScreen_) return;
    onScreen_ = shown;
    if (!shown) {
        panel_->hide();
        return;
    }
    if (!metrics_) return;
    // Back above the other windows, on every workspace, as first placed.
    panel_->keepAboveOnAllWorkspaces();
    panel_->show();
    panel_->raise();
    panel_->keepAboveOnAllWorkspaces();
    updateShape();
}

void IslandWindowHost::reshape(IslandPresentation presentation, double compactExtraWidth, bool animated) {
    const bool reduced = !animated || (reduceMotion && reduceMotion());
    if (!metrics_) return;
    const Size size = layout.silhouetteSize(presentation, *metrics_, compactExtraWidth, sizeClass);
    const IslandLayout::Radii radii = layout.radii(presentation, metrics_->pill);
    silhouetteRect_ = IslandLayout::silhouetteRect(size, frame_.size, metrics_->backingScale, metrics_->topInset);
    const Path path = SilhouettePath::make(silhouetteRect_, radii.top, radii.bottom, metrics_->pill);
    canvas_->morph(path, animated, reduced);
    presentation_ = presentation;
    outline_ = path;
    bottomRadius_ = radii.bottom;
    updateTrim(presentation, path, radii.bottom, !reduced);
}

void IslandWindowHost::followCompositor() {
    const bool compositing = windows_.isCompositing();
    Log::display().info("Compositing manager %{public}s", compositing ? "started" : "stopped");
    if (!metrics_) return;
    // Without a compositor nothing fades.
    updateTrim(presentation_, outline_, bottomRadius_, compositing && !(reduceMotion && reduceMotion()));
}

void IslandWindowHost::updateTrim(IslandPresentation presentation, const Path& path, double radius, bool animated) {
    IslandTrimLayer& trim = canvas_->trim();
    const IslandTrimStyle style = settings_.islandTrim.value();
    const bool open = presentation == IslandPresentation::expanded || presentation == IslandPresentation::full;
    // Without a compositor the window shows only the outline and the buttons
    // (updateShape): a trim cut to them would be left in specks.
    if (!metrics_ || !open || style == IslandTrimStyle::none || !windows_.isCompositing()) {
        trim.hide(animated);
        return;
    }
    const bool full = presentation == IslandPresentation::full;
    const double topRadius = metrics_->pill ? layout.pillOpenTopRadius : layout.openTopRadius;
    const TrimLayout trimLayout =
        TrimSupport::layout(style, silhouetteRect_, full, metrics_->pill, radius, topRadius, 7);
    const TrimPalette palette = IslandTrimLayer::palette(style, settings_);
    const std::string key = trimKey(std::string(toString(style)), full, silhouetteRect_, palette);
    trim.show(trimLayout, key, path, palette, animated, animated ? 0.18 : 0);
}

std::string IslandWindowHost::trimKey(const std::string& style, bool full, const Rect& rect,
                                      const TrimPalette& palette) {
    std::string key = style + (full ? "|true|" : "|false|") + IslandProbe::describe(rect) + "|";
    for (const HSB& c : {palette.vine, palette.leaf, palette.petals[0], palette.petals[1], palette.petals[2],
                         palette.heart, palette.sparkle, palette.neon})
        appendColor(key, c);
    return key;
}

void IslandWindowHost::setOverlayHitRects(std::function<std::vector<Rect>()> provider) {
    PassthroughOverlay& overlay = canvas_->overlay();
    if (!provider) {
        overlay.setHitRects(nullptr);
    } else {
        overlay.setHitRects([this, provider = std::move(provider)] {
            std::vector<QRectF> rects;
            for (const Rect& r : provider()) rects.push_back(IslandCoordinates::toQt(r, canvas_->height()));
            return rects;
        });
    }
    updateShape();
}

void IslandWindowHost::refreshOverlayHitRects() {
    canvas_->overlay().refresh();
    updateShape();
}

void IslandWindowHost::setOverlayShownArea(std::function<std::vector<QPainterPath>()> provider) {
    overlayShown_ = std::move(provider);
    canvas_->overlay().setShownArea(overlayShown_);
    updateShape();
}

QRegion IslandWindowHost::shownRegion(double scale) const {
    QRegion region;
    if (!overlayShown_) return region;
    const QTransform transform = QTransform::fromScale(scale, scale);
    for (const QPainterPath& shape : overlayShown_())
        region += QRegion(shape.toFillPolygon(transform).toPolygon(), Qt::WindingFill);
    return region;
}

QRegion IslandWindowHost::inputRegion(double scale) const {
    // The outline on screen plus the overlay's round buttons (each the circle
    // inside its hit rectangle: X shapes take any region, so the buttons stay
    // round where no compositor blends their corners away).
    QRegion region(canvas_->shownPath().toFillPolygon(QTransform::fromScale(scale, scale)).toPolygon(),
                   Qt::WindingFill);
    for (const QRectF& r : canvas_->overlay().hitRects())
        region += QRegion(QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toAlignedRect(),
                          QRegion::Ellipse);
    return region;
}

void IslandWindowHost::keepTrimClear() {
    // The buttons' discs with their hover room, and the badges.
    std::vector<QRectF> shown = canvas_->overlay().hitRects();
    if (overlayShown_)
        for (const QPainterPath& shape : overlayShown_()) shown.push_back(shape.boundingRect());
    std::vector<Rect> areas;
    for (const QRectF& r : shown) areas.push_back(IslandCoordinates::fromQt(r, canvas_->height()));
    canvas_->trim().setClearAreas(std::move(areas));
}

void IslandWindowHost::updateShape() {
    if (!metrics_) return;
    keepTrimClear();
    // The event monitors learn the area in window coordinates: pointer events
    // elsewhere in the window belong to the windows below it.
    const QRegion points = inputRegion(1);
    if (QWindow* window = panel_->windowHandle())
        window->setProperty(EventMonitorBackend::kInputRegionProperty, QVariant::fromValue(points));
    // Input (and, without a compositor, visibility) in device pixels.
    const double scale = panel_->devicePixelRatioF();
    const auto pixels = [](const QRegion& region) {
        std::vector<PanelWindows::PixelRect> rects;
        for (const QRect& r : region) rects.push_back({r.x(), r.y(), r.width(), r.height()});
        return rects;
    };
    std::vector<PanelWindows::PixelRect> rects = pixels(scale == 1 ? points : inputRegion(scale));
    std::vector<PanelWindows::PixelRect> shown = pixels(shownRegion(scale));
    if (shaped_ && rects == shape_ && shown == shown_) return;
    shaped_ = true;
    shape_ = std::move(rects);
    shown_ = std::move(shown);
    windows_.setShape(panel_->nativeId(), shape_, shown_);
}
