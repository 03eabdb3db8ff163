#pragma once

// The music section: the now-playing service with the desktop's backends
// (the adapter beside the program, the players' MPRIS notifications as the
// read-only fallback, Qt's image decoding, the window list and the
// applications), the lyrics service (libcurl, Qt's file panel) and the live
// equalizer (taps through the audio module, libpulse). Its module starts and
// stops now playing as the section joins and leaves the island; the views get
// the services.
//
//   MusicFeature music({mainQueue, settings, windowList, workspace, audioHardware, liveActivities,
//                       programFolder, motion.source(), LineStreamProcess::factory(mainQueue)});

#include "App/Features/Feature.h"
#include "Platform/LineStreamChild.h"
#include "Platform/Linux/ModuleHttpClient.h"
#include "Platform/Linux/MprisNotificationSource.h"
#include "Platform/Linux/ModuleAppAudioTaps.h"
#include "Platform/Qt/QtArtworkDecoder.h"
#include "Platform/Qt/QtOpenPanel.h"
#include "Services/Music/LiveEqualizer.h"
#include "Services/Music/LyricsService.h"
#include "Services/Music/NowPlayingService.h"

#include <filesystem>
#include <functional>

class AudioHardware;
class LiveActivityCenter;
class MainQueue;
class SettingsStore;
class WindowList;
class Workspace;

class MusicFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        WindowList& windows;
        Workspace& workspace;
        AudioHardware& audio;
        LiveActivityCenter& activities;
        // Where the now-playing adapter lies: the folder of the program.
        std::filesystem::path programFolder;
        // The desktop's wish for reduced motion, asked when a view is made.
        std::function<bool()> reduceMotion;
        // Makes the now-playing host's process.
        LineStreamChild::Factory children;
    };

    explicit MusicFeature(Backends backends);
    ~MusicFeature() override;
    MusicFeature(const MusicFeature&) = delete;
    MusicFeature& operator=(const MusicFeature&) = delete;

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;

    NowPlayingService& nowPlaying() { return nowPlaying_; }
    LyricsService& lyrics() { return lyrics_; }
    LiveEqualizer& equalizer() { return equalizer_; }

private:
    LiveActivityCenter& activities_;
    Workspace& workspace_;
    std::function<bool()> reduceMotion_;
    QtArtworkDecoder decoder_;
    MprisNotificationSource notifications_;
    NowPlayingService nowPlaying_;
    ModuleHttpClient http_;
    QtOpenPanel openPanel_;
    LyricsService lyrics_;
    ModuleAppAudioTaps taps_;
    LiveEqualizer equalizer_;
};
