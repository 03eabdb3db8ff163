#include "Features/Music/MusicWingViews.h"

#include "Features/Music/ArtworkView.h"
#include "Features/Music/MusicViewContext.h"
#include "IslandCore/Music/NowPlayingSupport.h"
#include "Island/WingViews.h"
#include "Services/Music/NowPlayingService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/ApplicationIcon.h"
#include "UI/Components/EqualizerBars.h"
#include "UI/Components/SymbolView.h"
#include "UI/DesignTokens.h"

#include <QIcon>
#include <QLabel>

#include <algorithm>

using MusicViewText::localized;
using MusicViewText::text;
using namespace MusicViewSupport;

namespace {

constexpr double kArtworkSize = 24;
constexpr int kIconSize = 22;
constexpr int kMargin = 2;

void centre(QWidget* child, const QSize& size, const QWidget* in) {
    child->setGeometry((in->width() - size.width()) / 2, (in->height() - size.height()) / 2, size.width(),
                       size.height());
}

}  // namespace

MusicLeftWingView::MusicLeftWingView(std::shared_ptr<MusicViewContext> context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
    artwork_ = new ArtworkView(kArtworkSize, 6, 0, this);
    artwork_->setReduceMotion(context_->reduceMotion);
    icon_ = new QLabel(this);
    icon_->setFixedSize(kIconSize, kIconSize);
    icon_->setScaledContents(true);
    watcher_ = new MusicChangeWatcher(this, [this] { refresh(); });
    watcher_->watchService(context_->service);
    watcher_->watch(context_->settings.musicLeftWing.publisher());
    refresh();
}

void MusicLeftWingView::refresh() {
    auto& service = context_->service;
    const auto entry = service.sourceAppURL() && context_->playingApp ? context_->playingApp() : std::nullopt;
    QIcon icon;
    if (entry) icon = ApplicationIcon::named(entry->icon);
    shows_ = leftWing(context_->settings.musicLeftWing.value(), !icon.isNull());
    artwork_->setVisible(shows_ == LeftWingShows::artwork || shows_ == LeftWingShows::placeholder);
    artwork_->setImage(shows_ == LeftWingShows::artwork ? ArtworkView::toImage(service.artwork().value().get())
                                                        : QImage());
    icon_->setVisible(shows_ == LeftWingShows::appIcon);
    if (shows_ == LeftWingShows::appIcon)
        icon_->setPixmap(icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    place();
    setAccessibleName(text(leftWingAccessibilityLabel(service.snapshot().value(), localized("Music").toStdString())));
}

void MusicLeftWingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void MusicLeftWingView::place() {
    // The 24-point tile and the 22-point icon, smaller in a wing too low to
    // hold them with 2 points above and below (the 20-point pill).
    const int room = std::max(1, height() - 2 * kMargin);
    artwork_->setTileSize(std::min(kArtworkSize, double(room)));
    const int icon = std::min(kIconSize, room);
    icon_->setFixedSize(icon, icon);
    centre(artwork_, artwork_->size(), this);
    centre(icon_, icon_->size(), this);
}

MusicRightWingView::MusicRightWingView(std::shared_ptr<MusicViewContext> context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
    bars_ = new EqualizerBars(4, context_->equalizer, this);
    // The wing lies on the island's black: the bars' repaints, 30 a second
    // while music plays, then leave the island's body alone.
    bars_->setBackdrop(QColor(Qt::black));
    video_ = new SymbolView("play.rectangle.fill", 13, Qt::white, this);
    // A wing's text in a wing sized for the longest elapsed time
    // (MusicModule::wingWidth); it keeps clear of the activity dots as every
    // wing's text does (WingView hands it their area).
    elapsed_ = new WingText(QString(), DesignTokens::Palette::primaryText, this);
    clock_.setInterval(clockInterval);
    connect(&clock_, &QTimer::timeout, this, [this] { refresh(); });
    watcher_ = new MusicChangeWatcher(this, [this] { refresh(); });
    watcher_->watchService(context_->service);
    watcher_->watch(context_->settings.musicRightWing.publisher());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

void MusicRightWingView::refresh() {
    auto& service = context_->service;
    const auto& snapshot = service.snapshot().value();
    shown_ = rightWing(context_->settings.musicRightWing.value(), snapshot, service.mediaKind().value(),
                       service.isPictureInPicture().value(), context_->now());
    const QColor glow = MusicViewText::color(service.glowColor().value());
    bars_->setVisible(shown_.shows == RightWing::Shows::bars);
    bars_->setColor(glow);
    bars_->setAnimating(shown_.animating);
    video_->setVisible(shown_.shows == RightWing::Shows::videoSymbol);
    if (!shown_.symbol.empty()) video_->setName(shown_.symbol);
    video_->setColor(glow);
    elapsed_->setVisible(shown_.shows == RightWing::Shows::elapsed);
    elapsed_->set(text(shown_.text), DesignTokens::Palette::primaryText);
    const bool ticking =
        shown_.shows == RightWing::Shows::elapsed && snapshot && NowPlayingSupport::isAdvancing(*snapshot);
    if (ticking && !clock_.isActive())
        clock_.start();
    else if (!ticking)
        clock_.stop();
    place();
}

QString MusicRightWingView::elapsedText() const { return elapsed_->isHidden() ? QString() : elapsed_->text(); }

void MusicRightWingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void MusicRightWingView::place() {
    centre(bars_, QSize(16, 14), this);
    centre(video_, video_->sizeHint(), this);
    elapsed_->setGeometry(rect());
}
