#include "Island/SatelliteButtonsView.h"

#include "Island/SectionTabRow.h"
#include "Platform/MainQueue.h"
#include "Services/Island/IslandViewModel.h"
#include "Services/Shell/AppResources.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kLiftedScale = 1.25;
constexpr double kHoverScale = 1.1;
constexpr double kSymbolScale = 0.4;
// Room around the circle for the lifted scale, the shadow and the badge.
constexpr double kMargin = 10;
constexpr double kStagger = 0.025;
constexpr double kBadgeScale = 0.85;

// The section's title and how the button is moved.
QString movableToolTip(const std::string& title) {
    return QString::fromStdString(title) + QStringLiteral(" — ") +
           QString::fromStdString(AppResources::localized("drag to move"));
}

}  // namespace

// MARK: - SatelliteButtonView

SatelliteButtonView::SatelliteButtonView(SatelliteButton button, QWidget* parent)
    : HoverButton(nullptr, parent), button_(std::move(button)) {
    setToolTip(movableToolTip(button_.section.title));
    setAccessibleName(QString::fromStdString(button_.section.title));
}

void SatelliteButtonView::set(const SatelliteButton& button, bool selected, int64_t badge, double size) {
    button_ = button;
    selected_ = selected;
    badge_ = badge;
    size_ = size;
    const QString title = QString::fromStdString(button_.section.title);
    setToolTip(movableToolTip(button_.section.title));
    setAccessibleName(badge_ >= 1 ? title + QStringLiteral(", ") + QString::number(badge_) : title);
    const int side = int(std::ceil(size_ * kLiftedScale + 2 * kMargin));
    setFixedSize(side, side);
    update();
}

QRect SatelliteButtonView::frameAt(QPointF center) const {
    return QRect(int(std::lround(center.x() - width() / 2.0)), int(std::lround(center.y() - height() / 2.0)), width(),
                 height());
}

QRectF SatelliteButtonView::badgeCapsule(double scale) const {
    const QString badge = SectionTabRow::badgeText(badge_);
    if (badge.isEmpty()) return {};
    const double d = size_ * scale;
    const QPointF c(width() / 2.0, height() / 2.0);
    const QRectF circle(c.x() - d / 2, c.y() - d / 2, d, d);
    // Its top-right corner at the circle's box, moved 5 right and 4 up.
    const QSizeF size = SectionTabRow::badgeSize(badge);
    return {QPointF(circle.right() + 5 - size.width(), circle.top() - 4), size};
}

QPainterPath SatelliteButtonView::badgeArea() const {
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (const double scale : {1.0, kHoverScale}) {
        const QRectF capsule = badgeCapsule(scale);
        if (capsule.isEmpty()) continue;
        // At 85 % about its centre, with its 1-point black edge and the
        // antialiased pixels round it.
        const QSizeF drawn = capsule.size() * kBadgeScale;
        const QRectF r =
            QRectF(capsule.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn).adjusted(-1, -1, 1, 1);
        area.addRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    return area.simplified();
}

void SatelliteButtonView::setLifted(bool lifted) {
    if (lifted_ == lifted) return;
    lifted_ = lifted;
    update();
}

void SatelliteButtonView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = lifted_ ? kLiftedScale : isHovering() ? kHoverScale : 1.0;
    const double d = size_ * scale;
    const QPointF c(width() / 2.0, height() / 2.0);
    const QRectF circle(c.x() - d / 2, c.y() - d / 2, d, d);

    // Shadow, then the disc, its rim and the symbol.
    const double shadowAlpha = lifted_ ? 0.55 : 0.35;
    const double shadowRadius = lifted_ ? 7 : 3;
    const double shadowOffset = lifted_ ? 4 : 1;
    painter.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        const double grow = shadowRadius * i / 3;
        painter.setBrush(DesignTokens::Palette::black(float(shadowAlpha / 3)));
        painter.drawEllipse(circle.adjusted(-grow / 2, -grow / 2 + shadowOffset, grow / 2, grow / 2 + shadowOffset));
    }
    painter.setBrush(selected_ ? DesignTokens::Palette::accent : QColor(Qt::black));
    painter.drawEllipse(circle);
    const bool bright = isHovering() || selected_ || lifted_;
    painter.setPen(QPen(DesignTokens::Palette::white(bright ? 0.35f : 0.14f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    SymbolTable::paint(painter, circle, button_.section.systemImage, size_ * kSymbolScale * scale,
                       selected_ ? QColor(Qt::black) : DesignTokens::Palette::primaryText);

    const QRectF capsule = badgeCapsule(scale);
    if (capsule.isEmpty()) return;
    // Edged in black so it stands out on the lit button too, drawn at 85 %.
    painter.translate(capsule.center());
    painter.scale(kBadgeScale, kBadgeScale);
    painter.translate(-capsule.center());
    SectionTabRow::paintBadge(painter, capsule, SectionTabRow::badgeText(badge_), true);
}

void SatelliteButtonView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressedAt_ = event->scenePosition();
    HoverButton::mousePressEvent(event);
}

void SatelliteButtonView::mouseMoveEvent(QMouseEvent* event) {
    if (pressedAt_ && (event->buttons() & Qt::LeftButton)) {
        const QPointF delta = event->scenePosition() - *pressedAt_;
        if (lifted_ || std::hypot(delta.x(), delta.y()) >= kDragDistance) {
            // A drag: the release must not click.
            setDown(false);
            setLifted(true);
            raise();
            if (onDragMoved) onDragMoved(mapToParent(event->position()));
            return;
        }
    }
    HoverButton::mouseMoveEvent(event);
}

void SatelliteButtonView::mouseReleaseEvent(QMouseEvent* event) {
    pressedAt_.reset();
    if (lifted_ && event->button() == Qt::LeftButton) {
        setLifted(false);
        if (onDropped) onDropped(mapToParent(event->position()));
        return;
    }
    HoverButton::mouseReleaseEvent(event);
}

// MARK: - SatelliteButtonsView

SatelliteButtonsView::SatelliteButtonsView(IslandViewModel& model, SatelliteActions actions, MainQueue& queue,
                                           std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent),
      model_(model),
      actions_(std::move(actions)),
      queue_(queue),
      reduceMotion_(std::move(reduceMotion)) {
    setAttribute(Qt::WA_TranslucentBackground);
    modelChanges_ = model_.objectWillChange().publisher().sink([this](const auto&) { refreshSoon_.schedule(); });
    refresh();
}

SatelliteButtonsView::~SatelliteButtonsView() {
    alive_.expire();
    modelChanges_.cancel();
}

SatelliteButtonView* SatelliteButtonsView::button(const std::string& sectionID) const {
    const auto it = buttons_.find(sectionID);
    return it == buttons_.end() ? nullptr : it->second;
}

std::vector<QPainterPath> SatelliteButtonsView::badgeAreas() const {
    std::vector<QPainterPath> areas;
    for (const auto& [id, view] : buttons_) {
        // A dragged button is shown only where a compositor runs.
        if (view->isHidden() || dragging_ == id) continue;
        const QPainterPath area = view->badgeArea();
        if (!area.isEmpty()) areas.push_back(area.translated(view->pos()));
    }
    return areas;
}

void SatelliteButtonsView::refresh() {
    const auto& satellites = model_.satellites.value();
    const auto& badges = model_.badges.value();
    const auto& selected = model_.section.value();
    const double size = model_.satelliteSize.value();
    const bool shown = model_.satellitesShown.value();

    std::map<std::string, SatelliteButtonView*> kept;
    for (const SatelliteButton& satellite : satellites) {
        SatelliteButtonView* view = button(satellite.id());
        if (!view) {
            view = new SatelliteButtonView(satellite, this);
            const std::string id = satellite.id();
            view->setAction([this, id] {
                if (actions_.select) actions_.select(id);
            });
            view->onDragMoved = [this, id](QPointF at) {
                dragging_ = id;
                dragLocation_ = at;
                if (SatelliteButtonView* moved = button(id)) place(*moved);
                if (actions_.dragMoved) actions_.dragMoved(id, Point{at.x(), at.y()});
            };
            view->onDropped = [this, id](QPointF at) {
                dragging_.reset();
                if (actions_.dropped) actions_.dropped(id, Point{at.x(), at.y()});
                refreshSoon_.schedule();
            };
        }
        const auto badge = badges.find(satellite.id());
        view->set(satellite, selected == satellite.id(), badge == badges.end() ? 0 : badge->second, size);
        place(*view);
        kept[satellite.id()] = view;
    }
    for (auto& [id, view] : buttons_)
        if (!kept.count(id)) {
            if (dragging_ == id) dragging_.reset();
            delete view;
        }
    buttons_ = std::move(kept);

    const bool appearing = shown && !shown_;
    shown_ = shown;
    const bool reduced = appearing && reduceMotion_ && reduceMotion_();
    for (auto& [id, view] : buttons_) {
        if (!shown) {
            view->hide();
            continue;
        }
        if (!appearing || reduced || view->button().index == 0) {
            view->show();
            continue;
        }
        // One after the other, as long as they are still meant to show.
        AliveToken::Guard alive = alive_.guard();
        const std::string shownID = id;
        queue_.postAfter(double(view->button().index) * kStagger, [this, alive, shownID] {
            if (!alive || !shown_) return;
            if (SatelliteButtonView* later = button(shownID)) {
                later->show();
                if (onBadgeAreasChanged) onBadgeAreasChanged();
            }
        });
    }
    if (onBadgeAreasChanged) onBadgeAreasChanged();
}

void SatelliteButtonsView::place(SatelliteButtonView& view) {
    const bool dragged = dragging_ == view.button().id();
    const QPointF center = dragged ? dragLocation_ : QPointF(view.button().center.x, view.button().center.y);
    view.setGeometry(view.frameAt(center));
}
