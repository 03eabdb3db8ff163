#include "Island/IslandCanvas.h"

#include "Island/FrameTrace.h"
#include "Island/IslandCoordinates.h"
#include "Island/PassthroughOverlay.h"
#include "Platform/MainQueue.h"
#include "UI/DesignTokens.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

const SpringStepper::Spring kOutlineSpring{DesignTokens::Motion::springStiffness,
                                           DesignTokens::Motion::viewSpring.damping()};

}  // namespace

// The black island: fills the outline and clips the hosted content to it.
class IslandCanvas::Body : public QWidget {
public:
    Body(IslandCanvas& canvas, QWidget* content) : QWidget(&canvas), canvas_(canvas), content_(content) {
        setAttribute(Qt::WA_TranslucentBackground);
        content_->setParent(this);
    }

    void layoutContent() { content_->setGeometry(rect()); }

    void clipContent(const QPainterPath& outline) {
        // The clip of child views is a pixel region; the outline's soft edge is
        // drawn by paintEvent below.
        const QRegion region(outline.toFillPolygon().toPolygon(), Qt::WindingFill);
        // An empty mask would mean "unmasked": nothing is shown through a pixel off the view.
        content_->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QPainterPath& outline = canvas_.shownPath();
        if (outline.isEmpty()) return;
        if (canvas_.isMorphing()) FrameTrace::mark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline, Qt::black);
    }

private:
    IslandCanvas& canvas_;
    QWidget* content_;
};

// Paints the trim layer in window coordinates (origin bottom left).
class IslandCanvas::TrimView : public QWidget {
public:
    TrimView(IslandCanvas& canvas) : QWidget(&canvas), canvas_(canvas) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setTransform(IslandCoordinates::flip(height()));
        canvas_.trim().paint(painter);
    }

private:
    IslandCanvas& canvas_;
};

IslandCanvas::IslandCanvas(QWidget* content, QWidget* overlay, MainQueue& queue, QWidget* parent)
    : DropTargetView(parent), queue_(queue), trim_(queue) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (!content) content = new QWidget;
    if (!overlay) overlay = new QWidget;
    content_ = content;
    body_ = new Body(*this, content);
    trimView_ = new TrimView(*this);
    overlay_ = new PassthroughOverlay(overlay, this);
    trim_.onChange = [this] { trimView_->update(); };
}

IslandCanvas::~IslandCanvas() {
    trim_.onChange = nullptr;
    ticker_.cancel();
}

void IslandCanvas::layoutLayers() {
    for (QWidget* layer :
         {static_cast<QWidget*>(body_), static_cast<QWidget*>(trimView_), static_cast<QWidget*>(overlay_)})
        layer->setGeometry(rect());
    body_->layoutContent();
    overlay_->content()->setGeometry(overlay_->rect());
    outlineChanged();
}

void IslandCanvas::resizeEvent(QResizeEvent*) { layoutLayers(); }

void IslandCanvas::showEvent(QShowEvent*) {
    // Pointer activity is watched on the native window, before it reaches any view.
    if (QWindow* window = this->window()->windowHandle()) {
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

bool IslandCanvas::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        if (onPointerActivity) onPointerActivity();
        break;
    default: break;
    }
    return DropTargetView::eventFilter(watched, event);
}

std::optional<Path> IslandCanvas::shownOutline() const {
    if (running_) return running_->pathAt(queue_.now());
    return model_;
}

void IslandCanvas::morph(const Path& path, bool animated, bool reduceMotion) {
    const std::optional<Path> start = shownOutline();
    model_ = path;
    // An interrupted morph ends here and never reports.
    ticker_.cancel();
    running_.reset();
    if (animated && start) {
        running_ = reduceMotion ? OutlineMorph::eased(*start, path, queue_.now())
                                : OutlineMorph::spring(*start, path, queue_.now(), kOutlineSpring);
        if (running_) {
            ticker_ = queue_.scheduleRepeating(kFrameSeconds, 0, [this] { step(); });
            outlineChanged();
            return;
        }
    }
    outlineChanged();
    if (onMorphSettled) onMorphSettled();
}

void IslandCanvas::step() {
    if (!running_) return;
    if (!running_->isFinished(queue_.now())) {
        outlineChanged();
        return;
    }
    running_.reset();
    ticker_.cancel();
    outlineChanged();
    if (onMorphSettled) onMorphSettled();
}

void IslandCanvas::outlineChanged() {
    const std::optional<Path> shown = shownOutline();
    shownPath_ = shown ? IslandCoordinates::toQt(*shown, height()) : QPainterPath();
    body_->clipContent(shownPath_);
    body_->update();
    if (onOutlineChanged) onOutlineChanged();
}
