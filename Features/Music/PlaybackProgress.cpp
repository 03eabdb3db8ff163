#include "Features/Music/PlaybackProgress.h"

#include "Features/Music/MusicViewContext.h"
#include "IslandCore/Foundation/BloomSupport.h"
#include "IslandCore/Music/MusicViewSupport.h"
#include "IslandCore/Music/NowPlayingSupport.h"
#include "Services/Music/NowPlayingService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/ScrubBar.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using MusicViewText::text;

namespace {

QLabel* timeLabel(const QFont& font, Qt::Alignment alignment, int minimumWidth, QWidget* parent) {
    // The default UI fonts' digits are tabular, so the times do not shift as they count.
    auto* label = MusicViewText::label(font, DesignTokens::Palette::tertiaryText, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setMinimumWidth(minimumWidth);
    return label;
}

}  // namespace

PlaybackProgress::PlaybackProgress(MusicViewContext& context, Style style, QWidget* parent)
    : QWidget(parent), context_(context), style_(style) {
    bar_ = new ScrubBar(this);
    bar_->setBloomScale(style == Style::stacked ? 1.0 : 0.65);
    bar_->setBloomUpAtEnds(0);
    if (style == Style::inlineTimes) {
        QFont font = DesignTokens::Typography::caption();
        font.setPixelSize(10);
        font.setWeight(QFont::Medium);
        elapsed_ = timeLabel(font, Qt::AlignLeft, 30, this);
        remaining_ = timeLabel(font, Qt::AlignRight, 34, this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(elapsed_);
        row->addWidget(bar_, 1);
        row->addWidget(remaining_);
    } else {
        elapsed_ = timeLabel(DesignTokens::Typography::caption(), Qt::AlignLeft, 0, this);
        remaining_ = timeLabel(DesignTokens::Typography::caption(), Qt::AlignRight, 0, this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(bar_);
        auto* times = new QHBoxLayout;
        times->addWidget(elapsed_);
        times->addStretch(1);
        times->addWidget(remaining_);
        column->addLayout(times);
        bar_->onScrub = [this](std::optional<double> fraction) {
            scrubFraction_ = fraction;
            tick();
        };
    }
    bar_->onSeek = [this](double fraction) {
        const auto& snapshot = context_.service.snapshot().value();
        if (snapshot && snapshot->duration)
            context_.service.send(NowPlayingService::Command::seek(fraction * *snapshot->duration));
    };
    clock_.setInterval(clockInterval);
    connect(&clock_, &QTimer::timeout, this, [this] { tick(); });
    refresh();
}

void PlaybackProgress::refresh() {
    const auto& snapshot = context_.service.snapshot().value();
    const bool adapter = context_.service.source().value() == NowPlayingService::Source::adapter;
    bar_->setTint(MusicViewText::color(context_.service.glowColor().value()));
    bar_->setSeekEnabled(adapter && (style_ == Style::inlineTimes || (snapshot && snapshot->duration)));
    if (snapshot && context_.settings.musicProgressStyle.value() == ProgressBarStyle::bloom)
        bar_->setBloomSeed(BloomSupport::seed(snapshot->trackKey()));
    else
        bar_->setBloomSeed(std::nullopt);
    if (snapshot && NowPlayingSupport::isAdvancing(*snapshot))
        clock_.start();
    else
        clock_.stop();
    tick();
}

void PlaybackProgress::tick() {
    const auto& snapshot = context_.service.snapshot().value();
    if (!snapshot) return;
    const Date now = context_.now();
    bar_->setProgress(NowPlayingSupport::progress(*snapshot, now));
    const auto position = MusicViewSupport::shownPosition(*snapshot, now, scrubFraction_);
    elapsed_->setText(text(MusicViewSupport::elapsedText(position)));
    remaining_->setText(text(MusicViewSupport::remainingText(position, snapshot->duration)));
}

QString PlaybackProgress::elapsedText() const { return elapsed_->text(); }
QString PlaybackProgress::remainingText() const { return remaining_->text(); }
