#include "Services/Music/LiveEqualizer.h"

#include "IslandCore/Audio/MixerSupport.h"
#include "Platform/AudioHardware.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Services/Audio/MixerService.h"
#include "Services/Music/NowPlayingService.h"
#include "Platform/Subject.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <variant>

LiveEqualizer::LiveEqualizer() = default;

LiveEqualizer::LiveEqualizer(Backends backends) : backends_(backends) {}

LiveEqualizer::~LiveEqualizer() {
    observation_.clear();
    timer_.cancel();
    if (tap_) tap_->stop();
}

Cancellable LiveEqualizer::subscribe(std::function<void(const std::optional<std::vector<float>>&)> subscriber) {
    if (!observing_ && backends_) {
        observing_ = true;
        observe();
    }
    return levels.sink(std::move(subscriber));
}

void LiveEqualizer::observe() {
    auto& b = *backends_;
    const auto signal = [](const auto&) { return std::monostate{}; };
    // The sound server's streams count too: a player's stream appears a
    // moment after it reports playing.
    auto streams = std::make_shared<Subject<std::monostate>>();
    b.audio.observe([streams] { streams->send(std::monostate{}); }).store(observation_);
    AliveToken::Guard life = alive_.guard();
    merge(b.nowPlaying.snapshot().publisher().map(signal), b.settings.musicLiveEqualizer.publisher().map(signal),
          streams->publisher())
        .debounce(kDebounce, b.queue)
        .sink([this, life](std::monostate) {
            if (life) reconcile();
        })
        .store(observation_);
}

std::optional<std::string> LiveEqualizer::wantedApp() const {
    if (!backends_) return std::nullopt;
    auto& b = *backends_;
    const auto& snapshot = b.nowPlaying.snapshot().value();
    if (!b.settings.musicLiveEqualizer.value() || !snapshot || !snapshot->isPlaying ||
        b.nowPlaying.mediaKind().value() == MediaKind::video)
        return std::nullopt;
    if (auto key = MixerSupport::appBundleID(snapshot->sourceBundleID())) return key;
    if (snapshot->pid) return "pid:" + std::to_string(*snapshot->pid);
    return std::nullopt;
}

std::vector<LiveEqualizer::PlayingStream> LiveEqualizer::streamsFor(const std::string& app) const {
    auto& b = *backends_;
    const auto& snapshot = b.nowPlaying.snapshot().value();
    const std::optional<int64_t> pid =
        snapshot && snapshot->pid ? std::optional<int64_t>(*snapshot->pid) : std::nullopt;
    std::vector<PlayingStream> streams;
    for (const auto& stream : b.audio.state().streams) {
        if (stream.corked) continue;
        // The application's own streams, or those of its processes (browsers play from children).
        const bool ours = MixerService::appKey(stream) == app ||
                          (pid && stream.processID() && b.taps.descendsFrom(*stream.processID(), *pid));
        if (ours) streams.push_back({stream.index, stream.sink});
    }
    std::sort(streams.begin(), streams.end());
    return streams;
}

std::optional<uint32_t> LiveEqualizer::tapStream() const {
    if (!tap_ || tapStreams_.empty()) return std::nullopt;
    return tapStreams_.back().index;
}

void LiveEqualizer::reconcile() {
    if (!backends_) return;
    const auto app = wantedApp();
    if (!app) {
        stopTap();
        return;
    }
    if (tapApp_ && *tapApp_ != *app) stopTap();
    if (!tapApp_) stopTap();  // clears leftovers
    const auto streams = streamsFor(*app);
    // Follow the application: a tap the sound server dropped, or one that
    // reads a stream set that has changed, hears nothing more.
    if (tap_ && (tap_->failed() || streams != tapStreams_)) stopTap();
    if (tap_ || starting_) return;
    if (streams.empty()) return;
    starting_ = true;
    AliveToken::Guard life = alive_.guard();
    backends_->taps.build(streams.back().index, [this, life, app = *app, streams](AppAudioTaps::Result result) {
        if (!life) {
            if (auto* tap = std::get_if<std::unique_ptr<AppAudioTap>>(&result); tap && *tap) (*tap)->stop();
            return;
        }
        tapStarted(app, streams, std::move(result));
    });
}

void LiveEqualizer::tapStarted(const std::string& app, std::vector<PlayingStream> streams,
                               AppAudioTaps::Result result) {
    starting_ = false;
    if (auto* failure = std::get_if<std::string>(&result)) {
        Log::app().error("equalizer: %{public}s", *failure);
        return;
    }
    auto tap = std::move(std::get<std::unique_ptr<AppAudioTap>>(result));
    if (wantedApp() != app || streamsFor(app) != streams) {
        // Built for an application that is no longer wanted (paused, switched)
        // or for streams that changed meanwhile: dropped, and the current wish
        // is looked at once more.
        tap->stop();
        reconcile();
        return;
    }
    tap_ = std::move(tap);
    tapApp_ = app;
    tapStreams_ = std::move(streams);
    gate_ = LiveLevelGate(kReleaseTicks);
    AliveToken::Guard life = alive_.guard();
    timer_ = backends_->queue.scheduleRepeating(kTickInterval, 0, [this, life] {
        if (life) tick();
    });
    Log::app().info("equalizer: listening to %{public}s", app);
}

void LiveEqualizer::tick() {
    if (!tap_) return;
    if (tap_->failed()) {
        reconcile();  // builds the next tap for what plays now
        return;
    }
    LevelBox& box = tap_->box();
    const float peak = box.takePeak();
    const auto powers = box.bandPowers();
    for (size_t i = 0; i < LevelBox::kBands; ++i) {
        const float target = AudioLevelSupport::level(powers[i], kFloor, kCeiling);
        levels_[i] = AudioLevelSupport::smooth(levels_[i], target, kAttack, kRelease);
    }
    setLive(gate_.update(peak));
    if (live_) levels.set(std::vector<float>(levels_.begin(), levels_.end()));
}

void LiveEqualizer::setLive(bool live) {
    if (live == live_) return;
    live_ = live;
    if (!live) {
        levels_ = {};
        levels.set(std::nullopt);
    }
}

void LiveEqualizer::stopTap() {
    if (tap_) tap_->stop();
    tap_.reset();
    tapApp_.reset();
    tapStreams_.clear();
    timer_.cancel();
    setLive(false);
}
