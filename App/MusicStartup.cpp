#include "App/MusicStartup.h"

#include "Platform/MainQueue.h"
#include "Platform/PlayerScriptRunner.h"
#include "Platform/Linux/LineStreamProcess.h"

MusicStartup::MusicStartup(MainQueue& queue, SettingsStore& settings, WindowList& windows, Workspace& workspace,
                           AudioHardware& audio, const std::filesystem::path& programFolder)
    : notifications_([&queue](std::function<void()> work) { queue.post(std::move(work)); }),
      http_(queue),
      taps_(queue) {
    nowPlaying_ = std::make_unique<NowPlayingService>(
        NowPlayingService::Backends{queue, LineStreamProcess::factory(queue), decoder_, notifications_,
                                    PlayerScriptRunner::unavailable(), windows, workspace},
        NowPlayingService::Configuration::standard(NowPlayingService::AdapterPaths::beside(programFolder)));
    nowPlayingShared_ = std::make_unique<ScopedShared<NowPlayingService>>(*nowPlaying_);
    lyrics_ = std::make_unique<LyricsService>(LyricsService::Backends{queue, http_, settings, openPanel_},
                                              LyricsService::Configuration::standard());
    lyricsShared_ = std::make_unique<ScopedShared<LyricsService>>(*lyrics_);
    equalizer_ = std::make_unique<LiveEqualizer>(LiveEqualizer::Backends{queue, settings, *nowPlaying_, audio, taps_});
    equalizerShared_ = std::make_unique<ScopedShared<LiveEqualizer>>(*equalizer_);
}

MusicStartup::~MusicStartup() {
    equalizerShared_.reset();
    equalizer_.reset();
    lyricsShared_.reset();
    lyrics_.reset();
    nowPlayingShared_.reset();
    if (nowPlaying_) nowPlaying_->stop();
    nowPlaying_.reset();
}
