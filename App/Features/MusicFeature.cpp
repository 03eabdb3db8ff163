#include "App/Features/MusicFeature.h"

#include "Features/Music/MusicSectionViews.h"
#include "Features/Music/MusicViewContext.h"
#include "Platform/MainQueue.h"
#include "Platform/PlayerScriptRunner.h"
#include "Services/Music/MusicModule.h"

MusicFeature::MusicFeature(Backends backends)
    : activities_(backends.activities),
      workspace_(backends.workspace),
      reduceMotion_(std::move(backends.reduceMotion)),
      notifications_([&queue = backends.queue](std::function<void()> work) { queue.post(std::move(work)); }),
      nowPlaying_(
          NowPlayingService::Backends{backends.queue, std::move(backends.children), decoder_, notifications_,
                                      PlayerScriptRunner::unavailable(), backends.windows, backends.workspace},
          NowPlayingService::Configuration::standard(NowPlayingService::AdapterPaths::beside(backends.programFolder))),
      http_(backends.queue),
      lyrics_(LyricsService::Backends{backends.queue, http_, backends.settings, openPanel_},
              LyricsService::Configuration::standard()),
      taps_(backends.queue),
      equalizer_(LiveEqualizer::Backends{backends.queue, backends.settings, nowPlaying_, backends.audio, taps_}) {}

MusicFeature::~MusicFeature() { nowPlaying_.stop(); }

FeatureRegistry::ModuleRef MusicFeature::module() {
    return std::make_shared<MusicModule>(MusicModule::Services{nowPlaying_, activities_});
}

void MusicFeature::registerViews(FeatureRegistry& registry) {
    MusicSectionViews::registerViews(registry, {nowPlaying_, lyrics_, equalizer_, workspace_}, reduceMotion_);
}
