#include "Features/Music/MusicFullView.h"

#include "Features/Music/ArtworkView.h"
#include "Features/Music/ElidedLabel.h"
#include "Features/Music/LyricsPanel.h"
#include "Features/Music/ModeButton.h"
#include "Features/Music/MusicViewContext.h"
#include "Features/Music/PlaybackProgress.h"
#include "Features/Music/SourceBadge.h"
#include "Features/Music/TransportControls.h"
#include "Services/Music/LyricsService.h"
#include "Services/Music/NowPlayingService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/MarqueeText.h"
#include "UI/Components/HoverButton.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

using MusicViewText::localized;
using MusicViewText::text;
using Command = NowPlayingService::Command;

namespace {

constexpr int kFullArtworkMargin = 6;  // room for the glow around the tile
constexpr int kFullArtworkTile = 128;
constexpr int kColumnSpacing = 8;

// The artwork as a button: its whole area opens the playing application.
class ArtworkButton : public HoverButton {
public:
    ArtworkButton(std::function<void()> action, QWidget* parent) : HoverButton(std::move(action), parent) {}

protected:
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

MusicFullView::MusicFullView(MusicViewContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    empty_ = MusicViewText::emptyState(this);
    stack->addWidget(empty_);

    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16 - kFullArtworkMargin);
    row->setAlignment(Qt::AlignTop);

    artworkButton_ = new ArtworkButton([this] { openPlayingApp(); }, content_);
    artworkButton_->setToolTip(localized("Open the playing app"));
    artwork_ = new ArtworkView(kFullArtworkTile, 14, kFullArtworkMargin, artworkButton_);
    artwork_->setReduceMotion(context.reduceMotion);
    artworkButton_->setFixedSize(artwork_->size());
    row->addWidget(artworkButton_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, kFullArtworkMargin, 0, 0);
    column->setSpacing(kColumnSpacing);

    titleBlock_ = new QWidget(content_);
    auto* titles = new QVBoxLayout(titleBlock_);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(3);
    title_ = new MarqueeText(titleBlock_);
    QFont titleFont = DesignTokens::Typography::title();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setColor(DesignTokens::Palette::primaryText);
    title_->setSpeed(30);
    title_->setGap(32);
    subtitle_ = new ElidedLabel(DesignTokens::Typography::body(), DesignTokens::Palette::secondaryText, titleBlock_);
    badge_ = new SourceBadge(context_, titleBlock_);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    titles->addWidget(badge_);
    titles->addStretch(1);
    column->addWidget(titleBlock_, 1);

    lyricsHolder_ = new QWidget(content_);
    auto* lyricsLayout = new QVBoxLayout(lyricsHolder_);
    lyricsLayout->setContentsMargins(0, 0, 0, 0);
    lyricsHolder_->hide();
    column->addWidget(lyricsHolder_, 1);

    progress_ = new PlaybackProgress(context_, PlaybackProgress::Style::stacked, content_);
    column->addWidget(progress_);

    controls_ = new QWidget(content_);
    // The width decides the transport size (placeTransport), not the other way round.
    controls_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    controlsRow_ = new QHBoxLayout(controls_);
    controlsRow_->setContentsMargins(0, 0, 0, 0);
    controlsRow_->setSpacing(8);
    auto& service = context_.service;
    shuffle_ = new ModeButton(
        "shuffle", localized("Shuffle"), [&service] { service.send(Command::of(Command::Kind::shuffle)); }, controls_);
    repeat_ = new ModeButton(
        "repeat", localized("Repeat"), [&service] { service.send(Command::of(Command::Kind::cycleRepeat)); },
        controls_);
    lyricsSwitch_ = new ModeButton(
        "quote.bubble", localized("Lyrics"), [this] { setShowLyrics(!showLyrics_); }, controls_);
    controlsRow_->addWidget(shuffle_);
    controlsRow_->addStretch(1);
    // The transport buttons go here (index 2), sized by placeTransport().
    controlsRow_->addStretch(1);
    controlsRow_->addWidget(repeat_);
    controlsRow_->addWidget(lyricsSwitch_);
    column->addWidget(controls_);
    row->addLayout(column, 1);
    stack->addWidget(content_);

    watcher_ = new MusicChangeWatcher(this, [this] { refresh(); });
    watcher_->watchService(context_.service);
    for (auto* setting :
         {&context_.settings.musicShowAlbum, &context_.settings.musicShowSource, &context_.settings.musicShowModes,
          &context_.settings.musicShowLyrics, &context_.settings.videoWatchLog})
        watcher_->watch(setting->publisher());
    watcher_->watch(context_.settings.musicProgressStyle.publisher());
    if (context_.lyrics) watcher_->watch(context_.lyrics->state().publisher());
    placeTransport();
    refresh();
    trackKey_ = context_.service.snapshot().value() ? std::optional(context_.service.snapshot().value()->trackKey())
                                                    : std::nullopt;
}

MusicFullView::~MusicFullView() {
    if (context_.lyrics) context_.lyrics->reset();
}

void MusicFullView::placeTransport() {
    // The column's width less the mode buttons and the row's gaps.
    const auto& settings = context_.settings;
    int modes = 0;
    if (settings.musicShowModes.value()) modes += 2;
    if (settings.musicShowLyrics.value()) modes += 1;
    // From the view's own width: the row's minimum follows the buttons shown, so
    // the controls' current width would never let them shrink.
    const int column = width() - artworkButton_->width() - (16 - kFullArtworkMargin);
    const int available = column - modes * (ModeButton::diameter + 8);
    const auto size = MusicViewSupport::fittingTransportSize(available);
    if (transport_ && transport_->transportSize() == size) return;
    if (transport_) {
        controlsRow_->removeWidget(transport_);
        delete transport_;
    }
    transport_ = new TransportControls(context_, size, controls_);
    controlsRow_->insertWidget(2, transport_, 0, Qt::AlignVCenter);
}

QSize MusicFullView::minimumSizeHint() const {
    // The artwork and the title lines give way in a short view (fitHeight).
    return {QWidget::minimumSizeHint().width(), 0};
}

void MusicFullView::fitHeight() {
    // The artwork as tall as the view allows, at most its full 128 points.
    const int tile = std::clamp(height() - 2 * kFullArtworkMargin, 48, kFullArtworkTile);
    artwork_->setTileSize(tile);
    artworkButton_->setFixedSize(artwork_->size());
    // The source line, then the subtitle, give way to the progress and the controls.
    const int spacing = kColumnSpacing;
    const int below =
        kFullArtworkMargin + spacing + progress_->sizeHint().height() + spacing + controls_->sizeHint().height();
    const int room = height() - below;
    const auto* titles = titleBlock_->layout();
    const int lineGap = titles->spacing();
    const bool sourceWanted = context_.settings.musicShowSource.value();
    const int withSubtitle = title_->sizeHint().height() + lineGap + subtitle_->sizeHint().height();
    const bool subtitleFits = withSubtitle <= room;
    subtitle_->setVisible(subtitleFits);
    badge_->setVisible(sourceWanted && subtitleFits && withSubtitle + lineGap + badge_->sizeHint().height() <= room);
}

void MusicFullView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
    if (layout()) layout()->activate();
    placeTransport();
}

void MusicFullView::setShowLyrics(bool show) {
    if (show == showLyrics_) return;
    showLyrics_ = show;
    if (context_.lyrics) {
        if (show)
            context_.lyrics->load(context_.service.snapshot().value());
        else
            context_.lyrics->reset();
    }
    refresh();
}

void MusicFullView::openPlayingApp() {
    if (context_.service.sourceAppURL() && context_.openPlayingApp) context_.openPlayingApp();
}

void MusicFullView::refresh() {
    auto& service = context_.service;
    const auto& settings = context_.settings;
    const auto& snapshot = service.snapshot().value();
    empty_->setVisible(!snapshot);
    content_->setVisible(snapshot.has_value());
    if (!snapshot) return;

    // A new track while the lyrics are on loads its lyrics.
    const std::string key = snapshot->trackKey();
    if (trackKey_ != key) {
        trackKey_ = key;
        if (showLyrics_ && context_.lyrics) context_.lyrics->load(snapshot);
    }

    artwork_->setImage(ArtworkView::toImage(service.artwork().value().get()));
    artwork_->setGlow(MusicViewText::color(service.glowColor().value()));

    const bool lyricsShown = showLyrics_ && context_.lyrics;
    titleBlock_->setVisible(!lyricsShown);
    lyricsHolder_->setVisible(lyricsShown);
    if (lyricsShown && !lyricsPanel_) {
        lyricsPanel_ = new LyricsPanel(context_, *context_.lyrics, lyricsHolder_);
        lyricsHolder_->layout()->addWidget(lyricsPanel_);
    } else if (!lyricsShown && lyricsPanel_) {
        delete lyricsPanel_;
        lyricsPanel_ = nullptr;
    }
    // The question before the first online look-up takes the whole column
    // until it is answered ("Not now" ends it as well as the lyrics switch).
    const bool asking = lyricsShown && context_.lyrics->state().value().kind == LyricsService::State::Kind::consent;
    progress_->setVisible(!asking);
    controls_->setVisible(!asking);
    if (title_->text() != text(snapshot->title)) title_->setText(text(snapshot->title));
    subtitle_->setFullText(text(MusicViewSupport::subtitle(*snapshot, settings.musicShowAlbum.value())));
    if (settings.musicShowSource.value()) badge_->refresh();
    fitHeight();

    progress_->refresh();

    const bool adapter = service.source().value() == NowPlayingService::Source::adapter;
    const bool modes = settings.musicShowModes.value();
    shuffle_->setVisible(modes);
    repeat_->setVisible(modes);
    shuffle_->setEnabled(adapter);
    repeat_->setEnabled(adapter);
    shuffle_->set("shuffle", snapshot->shuffle && *snapshot->shuffle != ShuffleMode::off);
    repeat_->set(snapshot->repeatMode == RepeatMode::one ? "repeat.1" : "repeat",
                 snapshot->repeatMode && *snapshot->repeatMode != RepeatMode::off);
    lyricsSwitch_->setVisible(settings.musicShowLyrics.value());
    lyricsSwitch_->set("quote.bubble", showLyrics_);
    placeTransport();
    transport_->refresh();
}

bool MusicFullView::showsEmptyState() const { return !empty_->isHidden(); }

QString MusicFullView::subtitle() const { return subtitle_->fullText(); }
