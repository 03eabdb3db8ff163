#include "Features/Settings/MusicSettingsView.h"

#include "Features/Settings/SettingsControls.h"
#include "Settings/SettingsStore.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <memory>

namespace {

QCheckBox* boundToggle(SettingsForm& form, QFrame* section, const QString& label,
                       Setting<bool, SettingCodecs::Bool>& setting) {
    QCheckBox* box = SettingsControls::toggle();
    form.addRow(section, label, box);
    form.binder().toggle(box, setting);
    return box;
}

}  // namespace

QString MusicSettingsView::sourceText(NowPlayingService::Source source) {
    switch (source) {
    case NowPlayingService::Source::none: return text("Off (Music section disabled)");
    case NowPlayingService::Source::adapter: return text("Any app (Now Playing helper)");
    // The fallback reads every MPRIS player on the session bus, not two named ones.
    case NowPlayingService::Source::notifications: return text("Any MPRIS player, read-only (helper unavailable)");
    }
    return {};
}

MusicSettingsView::MusicSettingsView(SettingsStore& settings, Music music, QWidget* parent)
    : SettingsForm(parent), music_(std::move(music)) {
    SettingsBinder& bind = binder();

    QFrame* first = addSection();
    musicFirst_ = boundToggle(*this, first, text("Show music first while a song plays (hovering opens on it)"),
                              settings.musicFirstWhilePlaying);

    QFrame* beside = addSection(linuxText("Beside the notch while playing"));
    wings_ = boundToggle(*this, beside, text("Show"), settings.musicLiveActivity);
    left_ = SettingsControls::picker({text("Artwork"), text("App icon"), text("Nothing")});
    addRow(beside, text("Left"), left_);
    bind.choice(left_, settings.musicLeftWing, {MusicLeftWing::artwork, MusicLeftWing::appIcon, MusicLeftWing::none});
    right_ = SettingsControls::picker({text("Equalizer"), text("Elapsed time"), text("Nothing")});
    addRow(beside, text("Right"), right_);
    bind.choice(right_, settings.musicRightWing,
                {MusicRightWing::equalizer, MusicRightWing::elapsed, MusicRightWing::none});
    bind.observe(settings.musicLiveActivity, [this](bool on) {
        left_->setEnabled(on);
        right_->setEnabled(on);
    });

    QFrame* player = addSection(text("Player"));
    boundToggle(*this, player, text("Album name"), settings.musicShowAlbum);
    boundToggle(*this, player, text("Playing app"), settings.musicShowSource);
    boundToggle(*this, player, text("Shuffle and repeat buttons"), settings.musicShowModes);
    boundToggle(*this, player, text("Lyrics button"), settings.musicShowLyrics);
    QCheckBox* equalizer = boundToggle(*this, player, text("Equalizer follows the music"), settings.musicLiveEqualizer);
    equalizer->setToolTip(
        text("Listens to the playing app's sound (System Audio Recording) to move the bars; nothing is "
             "recorded"));
    auto* progress = SettingsControls::picker({text("Plain"), text("Blooming vine")});
    addRow(player, text("Progress bar"), progress);
    bind.choice(progress, settings.musicProgressStyle, {ProgressBarStyle::plain, ProgressBarStyle::bloom});

    QFrame* log = addSection();
    watchLog_ = boundToggle(*this, log, text("Keep a local log of video watch time"), settings.videoWatchLog);
    // Switched on while the page is shown (here or anywhere else): logging goes on from the stored log.
    auto last = std::make_shared<bool>(settings.videoWatchLog.value());
    bind.observe(settings.videoWatchLog, [this, last](bool on) {
        const bool changed = on != *last;
        *last = on;
        if (changed && on && music_.continueWatchLog) music_.continueWatchLog();
    });
    source_ = new QLabel;
    source_->setTextFormat(Qt::PlainText);
    LabelSupport::setTextColor(source_, secondaryColor(palette()));
    addRow(log, text("Now Playing source"), source_);
    if (music_.source)
        bind.keep(
            music_.source->sink([this](NowPlayingService::Source source) { source_->setText(sourceText(source)); }));
    else
        source_->setText(sourceText(NowPlayingService::Source::none));

    QFrame* lyricsSection = addSection(text("Lyrics"));
    lyrics_ = SettingsControls::toggle();
    addRow(lyricsSection,
           LabelSupport::localized("Look up lyrics online (%@)", {QString::fromStdString(music_.lyricsHost)}), lyrics_);
    // Never asked reads as off; a choice here is stored either way, so the section no longer asks.
    bind.observe(settings.lyricsOnlineLookup, [this](std::optional<bool> lookup) {
        const QSignalBlocker quiet(lyrics_);
        lyrics_->setChecked(lookup.value_or(false));
    });
    connect(lyrics_, &QCheckBox::toggled, this, [&settings](bool on) { settings.lyricsOnlineLookup.set(on); });
    addCaption(lyricsSection,
               text("Only when you open lyrics: the song title, artist, album and length are sent. You can also "
                    "import .lrc files."));
    clearCache_ = new QPushButton(text("Clear lyrics cache"));
    addLeading(lyricsSection, clearCache_);
    connect(clearCache_, &QPushButton::clicked, this, [this] {
        if (music_.clearLyricsCache) music_.clearLyricsCache();
        clearCache_->setText(text("Lyrics cache cleared"));
        clearCache_->setEnabled(false);
    });
    finish();
}
