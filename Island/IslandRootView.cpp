#include "Island/IslandRootView.h"

#include "Island/ActivityDots.h"
#include "Island/ProfileGlyph.h"
#include "Island/SectionTabRow.h"
#include "Island/WidgetView.h"
#include "Island/WingViews.h"
#include "Platform/MainQueue.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandViewModel.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shell/AppResources.h"
#include "UI/Components/IconButton.h"
#include "UI/DesignTokens.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kTabRowGap = 4;
constexpr double kBodyMarginX = 16;
constexpr double kBodyMarginY = 8;
constexpr double kProfileTitleSpacing = 6;
constexpr double kRightGroupSpacing = 8;
constexpr double kTitleMinimumScale = 0.8;

QString text(std::string_view englishKey) { return QString::fromStdString(AppResources::localized(englishKey)); }

int px(double v) { return int(std::lround(v)); }

// The section title: one line, shrinking to 80 % of its size before it is cut.
void fitTitle(QLabel& label, const QString& title, double width) {
    QFont font = DesignTokens::Typography::title();
    const double natural = QFontMetricsF(font).horizontalAdvance(title);
    if (natural > width && natural > 0) {
        const double scale = std::max(kTitleMinimumScale, width / natural);
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
    }
    label.setFont(font);
    label.setText(QFontMetricsF(font).elidedText(title, Qt::ElideRight, width));
}

}  // namespace

IslandRootView::IslandRootView(IslandViewModel& model, FeatureRegistry& registry, LiveActivityCenter& activities,
                               IslandActions actions, MainQueue& queue, QWidget* parent)
    : QWidget(parent),
      model_(model),
      registry_(registry),
      activities_(activities),
      actions_(std::move(actions)),
      queue_(queue),
      content_(new QWidget(this)),
      opacity_(new QGraphicsOpacityEffect(content_)) {
    setAttribute(Qt::WA_TranslucentBackground);
    content_->setAttribute(Qt::WA_TranslucentBackground);
    content_->installEventFilter(this);
    content_->setGraphicsEffect(opacity_);
    modelChanges_ = model_.objectWillChange().publisher().sink([this](const auto&) { refreshSoon_.schedule(); });
    activityChanges_ = activities_.current().sink([this](const auto&) { refreshSoon_.schedule(); });
    refresh();
}

IslandRootView::~IslandRootView() {
    modelChanges_.cancel();
    activityChanges_.cancel();
    wingChanges_.cancel();
    clearOpen();  // the section's view goes before the widgets it may refer to
}

void IslandRootView::resizeEvent(QResizeEvent*) { refresh(); }

void IslandRootView::refresh() {
    const Size size = model_.contentSize.value();
    content_->setGeometry(px((width() - size.width) / 2), px(model_.topInset.value()), px(size.width), px(size.height));
    const double opacity = std::clamp(model_.contentOpacity.value(), 0.0, 1.0);
    opacity_->setOpacity(opacity);
    // A full opacity needs no offscreen pass.
    opacity_->setEnabled(opacity < 1);

    switch (model_.contentPresentation.value()) {
    case IslandPresentation::hidden:
        clearCompact();
        clearOpen();
        break;
    case IslandPresentation::compact:
        clearOpen();
        updateCompact();
        break;
    case IslandPresentation::expanded:
    case IslandPresentation::full:
        clearCompact();
        updateOpen();
        break;
    }
    content_->setAccessibleName(model_.contentPresentation.value() == IslandPresentation::compact ? text("Open island")
                                                                                                  : QString());
}

bool IslandRootView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != content_) return QWidget::eventFilter(watched, event);
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        contentPressed(*static_cast<QMouseEvent*>(event));
    else if (type == QEvent::MouseButtonRelease && clickEnds(*static_cast<QMouseEvent*>(event)) &&
             model_.contentPresentation.value() != IslandPresentation::hidden && actions_.click)
        actions_.click();
    return QWidget::eventFilter(watched, event);
}

void IslandRootView::contentPressed(const QMouseEvent& press) {
    contentPress_.reset();
    if (press.button() != Qt::LeftButton) return;
    QWidget* under = content_->childAt(press.position().toPoint());
    contentPress_ = ContentPress{press.points().front().pressTimestamp(), under == nullptr, under};
}

bool IslandRootView::clickEnds(const QMouseEvent& release) {
    if (release.button() != Qt::LeftButton) return false;
    // Each press has one release; a later one belongs to another press.
    const std::optional<ContentPress> press = std::exchange(contentPress_, std::nullopt);
    // A press the content never saw was taken by a control, whatever widget
    // the release reaches now (the control may let it through or be gone).
    if (!press || press->pressTimestamp != release.points().front().pressTimestamp()) return false;
    const QPoint at = release.position().toPoint();
    if (!content_->rect().contains(at)) return false;
    // Over the widget the press went through, or a parent of it: not over a
    // control the pointer was dragged onto.
    QWidget* under = content_->childAt(at);
    if (!under) return true;
    if (press->onContent || !press->through) return false;
    return under == press->through || under->isAncestorOf(press->through);
}

// MARK: - Compact

void IslandRootView::clearCompact() {
    wingChanges_.cancel();
    delete compactRow_;
    compactRow_ = nullptr;
    leading_ = trailing_ = nullptr;
    dots_ = nullptr;
    rowActivity_.reset();
}

void IslandRootView::buildCompact() {
    compactRow_ = new QWidget(content_);
    compactRow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    leading_ = new WingView(compactRow_);
    trailing_ = new WingView(compactRow_);
    dots_ = new ActivityDots(compactRow_);
    compactRow_->show();
}

void IslandRootView::updateCompact() {
    const std::optional<std::string>& id = model_.compactActivityID.value();
    const LiveActivityRef activity = id ? activities_.activity(*id) : nullptr;
    if (!activity) {
        clearCompact();
        reportRoom(0);
        return;
    }
    // Another activity is a new row, not an update of the old one.
    if (rowActivity_ != id) {
        clearCompact();
        buildCompact();
        rowActivity_ = id;
        if (activity->contentChanged)
            wingChanges_ = activity->contentChanged->sink([this](const auto&) { refreshSoon_.schedule(); });
    }

    const double wing = std::max(model_.compactWingWidth.value(), 0.0);
    const Size notch = model_.notchSize.value();
    const int64_t count = model_.activityCount.value();
    dots_->set(count, model_.activityIndex.value());
    dots_->setVisible(count >= 2);
    const QSize dots = dots_->sizeHint();
    dots_->resize(dots);

    // The right wing's content keeps the width its poster gave it, with the
    // room the dots took at the last layout to its right.
    placeWings(wing, dotsRoom_, notch);
    leading_->setContent(activity->leadingContent());
    trailing_->setContent(activity->trailingContent());

    // The dots lie over the bottom-right corner of that width, where the
    // content keeps clear of them; content that cannot (a text that would
    // lose its still place, a symbol, a ring, a feature's bars) gets the dots
    // beside it instead, in a room as wide as they are.
    const QRectF overCorner =
        count >= 2 ? dots_->dotsRect().translated(wing - dots.width(), notch.height - dots.height()) : QRectF();
    const double room = trailing_->crowdedBy(overCorner) ? dots.width() : 0;
    if (room != dotsRoom_) {
        dotsRoom_ = room;
        placeWings(wing, dotsRoom_, notch);
    }
    const QRect right = trailing_->geometry();
    dots_->move(right.right() + 1 - dots.width(), right.bottom() + 1 - dots.height());
    dots_->raise();
    trailing_->setKeepClear(dotsRoom_ > 0 ? QRectF() : overCorner);
    reportRoom(dotsRoom_);
}

void IslandRootView::placeWings(double wing, double room, Size notch) {
    const double side = wing + room;
    const double rowWidth = notch.width + 2 * side;
    compactRow_->setGeometry(px((content_->width() - rowWidth) / 2), 0, px(rowWidth), px(notch.height));
    // The left wing's content hugs the wing's outer edge and never exceeds 56 points.
    leading_->setGeometry(0, 0, px(std::min(wing, maxLeadingContentWidth)), px(notch.height));
    trailing_->setGeometry(px(side + notch.width), 0, px(side), px(notch.height));
    trailing_->setContentsMargins(0, 0, px(side) - px(wing), 0);
}

void IslandRootView::reportRoom(double room) {
    if (reportedRoom_ == room) return;
    reportedRoom_ = room;
    if (actions_.dotsRoom) actions_.dotsRoom(room);
}

// MARK: - Open

void IslandRootView::clearOpen() {
    sectionView_.reset();
    shownSection_.reset();
    delete header_;
    header_ = nullptr;
    profile_ = nullptr;
    title_ = nullptr;
    pin_ = settings_ = nullptr;
    delete tabs_;
    tabs_ = nullptr;
    delete empty_;
    empty_ = nullptr;
}

void IslandRootView::buildOpen() {
    header_ = new QWidget(content_);
    header_->setAttribute(Qt::WA_TranslucentBackground);
    profile_ = new ProfileGlyph(
        [this] {
            if (actions_.showProfiles) actions_.showProfiles();
        },
        header_);
    title_ = new QLabel(header_);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::Palette::primaryText);
    title_->setPalette(palette);
    pin_ = new IconButton(
        "pin", text("Pin"), DesignTokens::Palette::secondaryText,
        [this] {
            if (actions_.togglePin) actions_.togglePin();
        },
        header_);
    settings_ = new IconButton(
        "gearshape", text("Settings…"), DesignTokens::Palette::secondaryText,
        [this] {
            if (actions_.openSettings) actions_.openSettings();
        },
        header_);
    header_->show();
}

void IslandRootView::updateOpen() {
    if (!header_) buildOpen();
    const bool full = model_.contentPresentation.value() == IslandPresentation::full;

    profile_->set(model_.profileSymbol.value(), model_.profileName.value(), model_.profileName.value().has_value());
    const bool pinned = model_.isPinned.value();
    pin_->setSystemImage(pinned ? "pin.fill" : "pin");
    pin_->setLabel(pinned ? text("Unpin") : text("Pin"));
    pin_->setTint(pinned ? DesignTokens::Palette::accent : DesignTokens::Palette::secondaryText);

    if (model_.buttonPlacement.value() == SectionButtonPlacement::inside) {
        if (!tabs_) {
            tabs_ = new SectionTabRow({}, std::nullopt, {}, nullptr, content_);
            tabs_->show();
        }
        tabs_->setOnSelect([this](const std::string& id) {
            if (actions_.select) actions_.select(id);
        });
        tabs_->set(model_.sections.value(), model_.section.value(), model_.badges.value());
    } else {
        delete tabs_;
        tabs_ = nullptr;
    }

    updateSectionBody();
    layoutOpen();
    title_->setVisible(full);
}

void IslandRootView::updateSectionBody() {
    const bool full = model_.contentPresentation.value() == IslandPresentation::full;
    const std::optional<std::string>& section = model_.section.value();
    const FeatureRegistry::ModuleRef module = section ? registry_.module(*section) : nullptr;
    if (!module) {
        sectionView_.reset();
        shownSection_.reset();
        if (!empty_) {
            empty_ = new QLabel(text("No sections enabled"), content_);
            empty_->setAlignment(Qt::AlignCenter);
            empty_->setFont(DesignTokens::Typography::body());
            QPalette palette = empty_->palette();
            palette.setColor(QPalette::WindowText, DesignTokens::Palette::secondaryText);
            empty_->setPalette(palette);
            empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
            empty_->show();
        }
        return;
    }
    delete empty_;
    empty_ = nullptr;
    const std::pair<std::string, bool> wanted{*section, full};
    if (shownSection_ == wanted) return;
    // Another section (or the other view of it) replaces the view.
    sectionView_.reset();
    sectionView_ = full ? module->fullView() : module->expandedView();
    shownSection_ = wanted;
    if (auto* view = dynamic_cast<WidgetView*>(sectionView_.get()); view && view->widget()) {
        view->widget()->setParent(content_);
        view->widget()->show();
    }
}

QWidget* IslandRootView::sectionBody() const {
    if (empty_) return empty_;
    if (auto* view = dynamic_cast<WidgetView*>(sectionView_.get())) return view->widget();
    return nullptr;
}

void IslandRootView::layoutOpen() {
    const double width = content_->width();
    const Size notch = model_.notchSize.value();
    const double headerHeight = std::max(notch.height, minimumHeaderHeight);
    header_->setGeometry(0, 0, px(width), px(headerHeight));

    // Two groups of equal width either side of the notch.
    const double group = std::max(0.0, (width - 2 * headerMargin - notch.width) / 2);
    const QSize glyph = profile_->sizeHint();
    profile_->setGeometry(px(headerMargin), px((headerHeight - glyph.height()) / 2), glyph.width(), glyph.height());
    const double titleX = headerMargin + glyph.width() + kProfileTitleSpacing;
    const double titleWidth = std::max(0.0, headerMargin + group - titleX);
    const std::optional<std::string>& section = model_.section.value();
    QString title;
    for (const SectionDescriptor& d : model_.sections.value())
        if (section && d.id == *section) {
            title = QString::fromStdString(d.title);
            break;
        }
    fitTitle(*title_, title, titleWidth);
    title_->setGeometry(px(titleX), 0, px(titleWidth), px(headerHeight));
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    const double d = IconButton::diameter;
    const double right = width - headerMargin;
    settings_->move(px(right - d), px((headerHeight - d) / 2));
    pin_->move(px(right - 2 * d - kRightGroupSpacing), px((headerHeight - d) / 2));

    double top = headerHeight;
    if (tabs_) {
        const QSize row = tabs_->sizeHint();
        // As wide as the section's body (the badges may overhang its margins);
        // a longer row scrolls. The badge overhang takes the gap above the buttons.
        const QMargins overhang = SectionTabRow::overhang();
        const int rowWidth =
            tabs_->fittingWidth(px(std::max(0.0, width - 2 * kBodyMarginX)) + overhang.left() + overhang.right());
        tabs_->setGeometry(px((width - rowWidth) / 2), px(top + kTabRowGap - overhang.top()), rowWidth, row.height());
        top += kTabRowGap + SectionTabRow::buttonSize;
    }
    const QRect body(px(kBodyMarginX), px(top + kBodyMarginY), px(std::max(0.0, width - 2 * kBodyMarginX)),
                     px(std::max(0.0, content_->height() - top - 2 * kBodyMarginY)));
    if (QWidget* view = sectionBody()) view->setGeometry(body);
}
