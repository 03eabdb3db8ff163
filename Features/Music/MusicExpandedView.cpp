#include "Features/Music/MusicExpandedView.h"

#include "Features/Music/ArtworkView.h"
#include "Features/Music/ElidedLabel.h"
#include "Features/Music/MusicViewContext.h"
#include "Features/Music/PlaybackProgress.h"
#include "Features/Music/TransportControls.h"
#include "Services/Music/NowPlayingService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/MarqueeText.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using MusicViewText::localized;
using MusicViewText::text;

namespace {

constexpr int kArtworkTile = 44;
constexpr int kArtworkMargin = 6;  // room for the glow around the tile
constexpr int kRowSpacing = 6;
constexpr int kTitleSpacing = 2;
constexpr int kShortProgressSpacing = 4;  // above the seek bar under the title

}  // namespace

MusicExpandedView::MusicExpandedView(MusicViewContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    empty_ = MusicViewText::emptyState(this);
    stack->addWidget(empty_);

    content_ = new QWidget(this);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(kRowSpacing);
    auto* row = new QHBoxLayout;
    row->setSpacing(12 - kArtworkMargin);  // the artwork's glow margin counts toward the gap
    artwork_ = new ArtworkView(kArtworkTile, 8, kArtworkMargin, content_);
    artwork_->setReduceMotion(context.reduceMotion);
    row->addWidget(artwork_, 0, Qt::AlignVCenter);
    titles_ = new QVBoxLayout;
    titles_->setSpacing(kTitleSpacing);
    title_ = new MarqueeText(content_);
    title_->setFont(DesignTokens::Typography::title());
    title_->setColor(DesignTokens::Palette::primaryText);
    title_->setSpeed(30);
    title_->setGap(32);
    artist_ = new ElidedLabel(DesignTokens::Typography::body(), DesignTokens::Palette::secondaryText, content_);
    titles_->addStretch(1);
    titles_->addWidget(title_);
    titles_->addWidget(artist_);
    titles_->addStretch(1);
    row->addLayout(titles_, 1);
    transport_ = new TransportControls(context_, MusicViewSupport::TransportSize::small, content_);
    row->addWidget(transport_, 0, Qt::AlignVCenter);
    column_->addLayout(row);
    progress_ = new PlaybackProgress(context_, PlaybackProgress::Style::inlineTimes, content_);
    column_->addWidget(progress_);
    stack->addWidget(content_);

    watcher_ = new MusicChangeWatcher(this, [this] { refresh(); });
    watcher_->watchService(context_.service);
    watcher_->watch(context_.settings.musicProgressStyle.publisher());
    refresh();
}

void MusicExpandedView::refresh() {
    auto& service = context_.service;
    const auto& snapshot = service.snapshot().value();
    empty_->setVisible(!snapshot);
    content_->setVisible(snapshot.has_value());
    if (!snapshot) return;
    artwork_->setImage(ArtworkView::toImage(service.artwork().value().get()));
    artwork_->setGlow(MusicViewText::color(service.glowColor().value()));
    if (title_->text() != text(snapshot->title)) title_->setText(text(snapshot->title));
    artist_->setFullText(text(snapshot->artist));
    transport_->refresh();
    progressWanted_ = snapshot->duration.has_value();
    progress_->refresh();
    fitHeight();
}

QSize MusicExpandedView::minimumSizeHint() const { return {QWidget::minimumSizeHint().width(), 0}; }

void MusicExpandedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

void MusicExpandedView::fitHeight() {
    // The seek bar goes under the whole row where the row keeps the artwork's
    // full height above it; in a shorter view (the tab row inside) it goes
    // under the title, and the artist line shows only where it fits too. The
    // artwork fits the row.
    const int fullRow = kArtworkTile + 2 * kArtworkMargin;
    const int bar = progress_->layout()->sizeHint().height();
    const bool progress = progressWanted_;
    const bool under = progress && height() >= fullRow + kRowSpacing + bar;
    const bool inTitles = titles_->indexOf(progress_) >= 0;
    if (progress && under == inTitles) {
        (inTitles ? titles_ : column_)->removeWidget(progress_);
        if (under)
            column_->addWidget(progress_);
        else
            titles_->insertWidget(titles_->indexOf(artist_) + 1, progress_);
    }
    progress_->setContentsMargins(0, progress && !under ? kShortProgressSpacing - kTitleSpacing : 0, 0, 0);
    progress_->setVisible(progress);
    const int titleLine = title_->sizeHint().height();
    const int artistLine = kTitleSpacing + artist_->sizeHint().height();
    const int barLine = progress && !under ? kShortProgressSpacing + bar : 0;
    artist_->setVisible(titleLine + artistLine + barLine <= height());
    const int row = std::min(fullRow, under ? height() - kRowSpacing - bar : height());
    artwork_->setTileSize(std::clamp(row - 2 * kArtworkMargin, 20, kArtworkTile));
}

bool MusicExpandedView::showsEmptyState() const { return !empty_->isHidden(); }

QString MusicExpandedView::artist() const { return artist_->fullText(); }
