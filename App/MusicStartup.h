#pragma once

// The now-playing service with the desktop's backends (the adapter beside
// the program, the players' MPRIS notifications as the read-only fallback,
// Qt's image decoding, the window list and the applications), the lyrics
// service (libcurl, Qt's file panel) and the live equalizer (taps through
// libpulse), each installed as its shared instance.
// The music section's module starts and stops the now-playing service. Made
// once by main() before the feature registry.

#include "Platform/Linux/CurlHttpClient.h"
#include "Platform/Linux/PulseAudioAppAudioTaps.h"
#include "Platform/Linux/MprisNotificationSource.h"
#include "Platform/Qt/QtArtworkDecoder.h"
#include "Platform/Qt/QtOpenPanel.h"
#include "Platform/SharedInstance.h"
#include "Services/Music/LiveEqualizer.h"
#include "Services/Music/LyricsService.h"
#include "Services/Music/NowPlayingService.h"

#include <filesystem>
#include <memory>

class AudioHardware;
class MainQueue;
class SettingsStore;
class WindowList;
class Workspace;

class MusicStartup {
public:
    MusicStartup(MainQueue& queue, SettingsStore& settings, WindowList& windows, Workspace& workspace,
                 AudioHardware& audio, const std::filesystem::path& programFolder);
    ~MusicStartup();
    MusicStartup(const MusicStartup&) = delete;
    MusicStartup& operator=(const MusicStartup&) = delete;

    NowPlayingService& nowPlaying() { return *nowPlaying_; }

private:
    QtArtworkDecoder decoder_;
    MprisNotificationSource notifications_;
    std::unique_ptr<NowPlayingService> nowPlaying_;
    std::unique_ptr<ScopedShared<NowPlayingService>> nowPlayingShared_;
    CurlHttpClient http_;
    QtOpenPanel openPanel_;
    std::unique_ptr<LyricsService> lyrics_;
    std::unique_ptr<ScopedShared<LyricsService>> lyricsShared_;
    PulseAudioAppAudioTaps taps_;
    std::unique_ptr<LiveEqualizer> equalizer_;
    std::unique_ptr<ScopedShared<LiveEqualizer>> equalizerShared_;
};
