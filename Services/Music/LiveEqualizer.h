#pragma once

// Live band levels of the playing application's sound, for the equalizer
// bars. While the live-equalizer setting is on and an application plays
// audio (not video), one tap reads that application's newest playing stream
// from its sink's monitor; a 30 Hz tick turns the tap's band powers into
// smoothed levels (0 ... 1, rising fast, falling slowly) and publishes them
// while sound is audible. After 45 quiet ticks (1.5 s) the levels go back to
// absent and the bars pulse on their own.
//
// The tap follows the application: it is built again when the sound server
// drops it, and when the application's playing streams change (a player
// opens the next file at another rate as a new stream, a stream is moved to
// another output, the default output changes and takes the streams along).
//
// The observation (of the now-playing snapshot, the setting and the sound
// server's streams, debounced by 0.3 s) starts with the first subscriber and
// lasts for the rest of the run. Main queue only.

#include "IslandCore/Music/AudioLevelSupport.h"
#include "Platform/AliveToken.h"
#include "Platform/AppAudioTap.h"
#include "Platform/Cancellable.h"
#include "Platform/Published.h"

#include <array>
#include <compare>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioHardware;
class MainQueue;
class NowPlayingService;
class SettingsStore;

class LiveEqualizer {
public:
    static constexpr double kDebounce = 0.3;
    static constexpr double kTickInterval = AudioLevelSupport::tickInterval;
    static constexpr int64_t kReleaseTicks = 45;
    static constexpr float kAttack = 0.6f;
    static constexpr float kRelease = 0.18f;
    static constexpr float kFloor = -70;
    static constexpr float kCeiling = -20;

    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;  // "MusicLiveEqualizer"
        NowPlayingService& nowPlaying;
        AudioHardware& audio;
        AppAudioTaps& taps;
    };

    explicit LiveEqualizer(Backends backends);
    // Without a sound server: never live; its levels change only when set.
    LiveEqualizer();
    ~LiveEqualizer();
    LiveEqualizer(const LiveEqualizer&) = delete;
    LiveEqualizer& operator=(const LiveEqualizer&) = delete;

    // One level per band while the bars are live; absent otherwise. A new
    // subscriber gets the current value at once.
    Published<std::optional<std::vector<float>>> levels;

    // Subscribes to `levels`; the first subscription starts the observation.
    [[nodiscard]] Cancellable subscribe(std::function<void(const std::optional<std::vector<float>>&)> subscriber);

    // The app key a tap should follow now, or none (setting off, nothing
    // playing, a video, no way to tell the application).
    std::optional<std::string> wantedApp() const;
    bool hasTap() const { return tap_ != nullptr; }
    const std::optional<std::string>& tapApp() const { return tapApp_; }
    // The stream the tap reads, while there is one.
    std::optional<uint32_t> tapStream() const;
    bool isStarting() const { return starting_; }
    bool isLive() const { return live_; }
    const std::array<float, LevelBox::kBands>& currentLevels() const { return levels_; }

private:
    void observe();
    void reconcile();
    // A playing stream of an application: its index and the sink it plays on.
    struct PlayingStream {
        uint32_t index = 0;
        uint32_t sink = 0;
        friend bool operator==(const PlayingStream&, const PlayingStream&) = default;
        friend auto operator<=>(const PlayingStream&, const PlayingStream&) = default;
    };
    // The application's playing streams, oldest (lowest index) first.
    std::vector<PlayingStream> streamsFor(const std::string& app) const;
    void tapStarted(const std::string& app, std::vector<PlayingStream> streams, AppAudioTaps::Result result);
    void tick();
    void setLive(bool live);
    void stopTap();

    std::optional<Backends> backends_;
    std::unique_ptr<AppAudioTap> tap_;
    std::optional<std::string> tapApp_;
    // The application's streams when the tap was asked for; the tap reads the newest.
    std::vector<PlayingStream> tapStreams_;
    Cancellable timer_;
    std::array<float, LevelBox::kBands> levels_{};
    LiveLevelGate gate_{kReleaseTicks};
    Cancellables observation_;
    bool observing_ = false;
    bool starting_ = false;
    bool live_ = false;
    AliveToken alive_;
};
