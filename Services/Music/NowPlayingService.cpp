#include "Services/Music/NowPlayingService.h"

#include "IslandCore/Music/NowPlayingSupport.h"
#include "IslandCore/Music/VideoDetectionSupport.h"
#include "IslandCore/Foundation/NumberText.h"
#include "Platform/Log.h"
#include "Platform/SystemCalendar.h"
#include "Services/Shell/AppPaths.h"
#include "Settings/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iterator>

namespace {

constexpr const char* kModeVariable = "KORVID_NP_MODE";

}  // namespace

// MARK: Commands

std::string NowPlayingService::Command::line() const {
    switch (kind) {
    case Kind::seek: return "seek " + NumberText::fixed(seconds == 0 ? 0.0 : seconds, 3);
    case Kind::togglePlayPause: return "toggle";
    case Kind::next: return "next";
    case Kind::previous: return "previous";
    case Kind::shuffle: return "shuffle";
    case Kind::cycleRepeat: return "repeat";
    case Kind::like: return "like";
    }
    return {};
}

std::optional<PlayerAction> NowPlayingService::Command::playerAction() const {
    using A = PlayerAction::Kind;
    switch (kind) {
    case Kind::seek: return PlayerAction::seek(seconds);
    case Kind::togglePlayPause: return PlayerAction::of(A::togglePlayPause);
    case Kind::next: return PlayerAction::of(A::next);
    case Kind::previous: return PlayerAction::of(A::previous);
    case Kind::shuffle: return PlayerAction::of(A::shuffle);
    case Kind::cycleRepeat: return PlayerAction::of(A::cycleRepeat);
    case Kind::like: return std::nullopt;
    }
    return std::nullopt;
}

NowPlayingService::AdapterPaths NowPlayingService::AdapterPaths::beside(const std::filesystem::path& programFolder) {
    return {programFolder / "korvid-np-host", programFolder.parent_path() / "lib" / "libKorvidNowPlaying.so"};
}

NowPlayingService::Configuration NowPlayingService::Configuration::standard(AdapterPaths adapter) {
    Configuration c;
    c.adapter = std::move(adapter);
    c.supportFolder = AppPaths::support();
    c.videoWatchLogEnabled = [] { return SettingsStore::shared().videoWatchLog.value(); };
    c.calendar = [] { return SystemCalendar::current(); };
    return c;
}

// MARK: Life cycle

NowPlayingService::NowPlayingService(Backends backends, Configuration configuration)
    : backends_(std::move(backends)),
      configuration_(std::move(configuration)),
      watchLogFile_(configuration_.supportFolder / kWatchLogFile, StoreFile::kSmall) {}

NowPlayingService::~NowPlayingService() {
    watchLogRetry_.flush();
    alive_.expire();  // handlers still queued find the service gone
    if (adapter_) adapter_->stop();
    lineWorker_.reset();  // before the members its job uses go
}

void NowPlayingService::start() {
    if (running_) return;
    running_ = true;
    restartAttempts_ = 0;
    if (!startAdapter()) startNotificationFallback();
}

void NowPlayingService::stop() {
    if (!running_) return;
    running_ = false;
    restartWork_.cancel();
    if (adapter_) {
        adapter_->stop();
        adapter_.reset();
    }
    received_.clear();
    stopNotificationFallback();
    apply(std::nullopt, std::nullopt);
    stopVideoTimer();
    source_.set(Source::none);
}

// MARK: Adapter

std::optional<NowPlayingService::AdapterPaths> NowPlayingService::adapterPaths() const {
    std::error_code error;
    const AdapterPaths& paths = configuration_.adapter;
    if (paths.host.empty() || paths.library.empty()) return std::nullopt;
    if (!std::filesystem::exists(paths.host, error) || !std::filesystem::exists(paths.library, error))
        return std::nullopt;
    return paths;
}

bool NowPlayingService::startAdapter() {
    const auto paths = adapterPaths();
    if (!paths) {
        Log::music().error("Now Playing adapter not bundled (run via scripts/run); using fallback");
        return false;
    }
    LineStreamChild::Spec spec;
    spec.executable = paths->host;
    spec.arguments = {paths->library.string()};
    spec.environment = configuration_.adapterEnvironment;
    spec.environment[kModeVariable] = "watch";
    spec.maxLineBytes = kMaxLineBytes;

    const uint64_t generation = ++adapterGeneration_;
    Life life = alive_.guard();
    // The host may start later than this (once the island is on screen).
    spec.onRunning = [this, life, generation](int32_t pid) {
        if (life && generation == adapterGeneration_) Log::music().info("Adapter started pid=%d", pid);
    };
    auto child = backends_.children(
        std::move(spec),
        [this, life, generation](const std::string& line) {
            if (life) receiveLine(generation, line);
        },
        [this, life, generation](int32_t status) {
            if (life) receiveExit(generation, status);
        });
    if (const std::error_code error = child->start()) {
        Log::music().error("Adapter failed to start: %{public}s", error.message());
        return false;
    }
    adapter_ = std::move(child);
    source_.set(Source::adapter);
    stopNotificationFallback();
    return true;
}

void NowPlayingService::receiveLine(uint64_t generation, const std::string& line) {
    if (generation != adapterGeneration_ || !adapter_) return;  // a child already replaced or stopped
    const Date now = backends_.queue.now();
    if (line.size() <= kWorkerLineBytes && received_.empty()) {
        handle(NowPlayingSupport::parse(line, now), line.size());
        return;
    }
    auto entry = std::make_shared<Received>();
    entry->generation = generation;
    entry->bytes = line.size();
    received_.push_back(entry);
    if (line.size() <= kWorkerLineBytes) {
        entry->message = NowPlayingSupport::parse(line, now);
        entry->decoded = true;
        drainReceived();
        return;
    }
    if (!lineWorker_) lineWorker_ = std::make_unique<SerialWorker>();
    Life life = alive_.guard();
    MainQueue& queue = backends_.queue;
    lineWorker_->post([this, life, entry, text = line, now, &queue] {
        auto message = std::make_shared<std::optional<NowPlayingMessage>>(NowPlayingSupport::parse(text, now));
        queue.post([this, life, entry, message] {
            if (!life) return;
            entry->message = std::move(*message);
            entry->decoded = true;
            drainReceived();
        });
    });
}

void NowPlayingService::receiveExit(uint64_t generation, int32_t status) {
    if (generation != adapterGeneration_ || !adapter_) return;
    if (received_.empty()) {
        adapterExited(status);
        return;
    }
    auto entry = std::make_shared<Received>();
    entry->generation = generation;
    entry->isExit = true;
    entry->status = status;
    entry->decoded = true;
    received_.push_back(std::move(entry));
}

void NowPlayingService::drainReceived() {
    while (!received_.empty() && received_.front()->decoded) {
        auto entry = std::move(received_.front());
        received_.pop_front();
        if (entry->generation != adapterGeneration_ || !adapter_) continue;
        if (entry->isExit)
            adapterExited(entry->status);
        else
            handle(std::move(entry->message), entry->bytes);
    }
}

void NowPlayingService::handle(std::optional<NowPlayingMessage> message, size_t bytes) {
    if (!message) {
        Log::music().error("Dropped invalid adapter line (%ld bytes)", static_cast<int64_t>(bytes));
        return;
    }
    if (auto* ack = std::get_if<NowPlayingMessage::Ack>(&message->value)) {
        if (!ack->ok) Log::music().error("Command failed: %{public}s", ack->command);
    } else if (auto* error = std::get_if<NowPlayingMessage::Error>(&message->value)) {
        Log::music().error("Adapter error: %{public}s", error->message);
    } else if (auto* state = std::get_if<NowPlayingMessage::State>(&message->value)) {
        restartAttempts_ = 0;
        apply(std::move(state->snapshot), std::move(state->artwork));
    }
}

void NowPlayingService::adapterExited(int32_t status) {
    adapter_.reset();
    if (!running_) return;
    ++restartAttempts_;
    Log::music().error("Adapter exited status=%d attempt=%ld", status, restartAttempts_);
    if (restartAttempts_ > kMaxRestartsInARow) {
        startNotificationFallback();
        return;
    }
    const double delay = std::min(std::ldexp(1.0, static_cast<int>(restartAttempts_ - 1)), 30.0);
    Life life = alive_.guard();
    restartWork_ = backends_.queue.postAfter(delay, [this, life] {
        if (!life || !running_ || adapter_) return;
        if (!startAdapter()) startNotificationFallback();
    });
}

// MARK: Published state

void NowPlayingService::apply(std::optional<NowPlayingSnapshot> snapshot,
                              std::optional<std::vector<uint8_t>> artworkBytes) {
    if (snapshot != snapshot_.value()) snapshot_.set(snapshot);
    updateActive();
    updateVideoState();

    std::optional<std::string> hash = snapshot ? snapshot->artworkHash : std::nullopt;
    if (artworkBytes) {
        artworkHash_ = std::move(hash);
        decodeArtwork(std::move(*artworkBytes), ++artworkGeneration_);
        return;
    }
    if (hash == artworkHash_) return;
    artworkHash_.reset();
    ++artworkGeneration_;  // a decoding in flight is discarded
    if (artwork_.value()) artwork_.set(nullptr);
    if (glowColor_.value() != ArtworkColorSupport::kAccent) glowColor_.set(ArtworkColorSupport::kAccent);
}

void NowPlayingService::updateActive() {
    inactiveWork_.cancel();
    const auto& snapshot = snapshot_.value();
    if (snapshot && snapshot->isPlaying) {
        if (!isActive_.value()) isActive_.set(true);
        return;
    }
    if (!isActive_.value()) return;
    Life life = alive_.guard();
    inactiveWork_ = backends_.queue.postAfter(snapshot ? kPausedInactiveDelay : kGoneInactiveDelay, [this, life] {
        if (!life) return;
        const auto& current = snapshot_.value();
        if (!(current && current->isPlaying) && isActive_.value()) isActive_.set(false);
    });
}

void NowPlayingService::decodeArtwork(std::vector<uint8_t> bytes, int64_t generation) {
    Life life = alive_.guard();
    MainQueue& queue = backends_.queue;
    backends_.artworkDecoder.decode(
        std::move(bytes), [this, life, generation, &queue](std::optional<DecodedArtwork> decoded) {
            auto result = std::make_shared<std::optional<DecodedArtwork>>(std::move(decoded));
            queue.post([this, life, generation, result] {
                if (!life || generation != artworkGeneration_) return;
                // Bytes that are no picture change nothing; a picture without a
                // colour (all transparent) keeps the glow as it was.
                if (!*result) return;
                auto image = std::make_shared<const ArtworkImage>(std::move((*result)->thumbnail));
                const auto colour = ArtworkColorSupport::dominant((*result)->sample, ArtworkDecoder::kSampleSide,
                                                                  ArtworkDecoder::kSampleSide);
                artwork_.set(std::move(image));
                if (colour) glowColor_.set(*colour);
            });
        });
}

// MARK: Fallback

void NowPlayingService::startNotificationFallback() {
    if (notificationToken_.isActive()) return;
    source_.set(Source::notifications);
    Life life = alive_.guard();
    notificationToken_ = backends_.notifications.observe(
        [this, life](const PlayerNotificationSupport::Source& source, const nlohmann::json& info) {
            if (!life || !notificationToken_.isActive()) return;
            apply(PlayerNotificationSupport::snapshot(info, source, backends_.queue.now()), std::nullopt);
        });
    Log::music().info("Using player-notification fallback (read-only)");
}

void NowPlayingService::stopNotificationFallback() { notificationToken_.cancel(); }

// MARK: Transport

void NowPlayingService::send(const Command& command) {
    if (!adapter_ || source_.value() != Source::adapter) return;
    if (command.kind == Command::Kind::seek && !std::isfinite(command.seconds)) return;  // no line could say it
    const auto& snapshot = snapshot_.value();
    const std::optional<std::string> bundleID = snapshot ? snapshot->sourceBundleID() : std::nullopt;
    const std::string line = command.line();

    const auto action = command.playerAction();
    const auto script = action ? PlayerScriptSupport::script(*action, bundleID) : std::nullopt;
    if (script) {
        Life life = alive_.guard();
        MainQueue& queue = backends_.queue;
        const uint64_t generation = adapterGeneration_;
        backends_.scripts.run(*script, [this, life, generation, line, &queue](PlayerScriptRunner::Result result) {
            if (result.ok) return;
            queue.post([this, life, generation, line, number = result.errorNumber] {
                if (!life) return;
                Log::music().error("Spotify script failed (%ld); using MediaRemote", number);
                // The adapter the command was meant for, if it still runs.
                if (adapter_ && generation == adapterGeneration_) adapter_->send(line);
            });
        });
    } else {
        adapter_->send(line);
    }

    if (!snapshot) return;
    const Date now = backends_.queue.now();
    NowPlayingSnapshot updated = *snapshot;
    if (command.kind == Command::Kind::seek) {
        updated.elapsed = command.seconds;
        updated.sampledAt = now;
    } else if (command.kind == Command::Kind::togglePlayPause) {
        updated.elapsed = NowPlayingSupport::position(*snapshot, now);
        updated.isPlaying = !snapshot->isPlaying;
        updated.rate = updated.isPlaying ? 1.0 : 0.0;
        updated.sampledAt = now;
    } else {
        return;
    }
    apply(std::move(updated), std::nullopt);
}

void NowPlayingService::skip(double seconds) {
    const auto& snapshot = snapshot_.value();
    if (!snapshot || std::isnan(seconds)) return;
    if (auto target = NowPlayingSupport::skipTarget(*snapshot, seconds, backends_.queue.now()))
        send(Command::seek(*target));
}

bool NowPlayingService::canSkip() const {
    const auto& snapshot = snapshot_.value();
    return source_.value() == Source::adapter && snapshot && snapshot->elapsed;
}

std::optional<std::filesystem::path> NowPlayingService::sourceAppURL() const {
    const auto& snapshot = snapshot_.value();
    if (!snapshot || !snapshot->sourceBundleID()) return std::nullopt;
    auto entry = backends_.workspace.application(*snapshot->sourceBundleID());
    if (!entry) return std::nullopt;
    return entry->path;
}

// MARK: Video

void NowPlayingService::setPictureInPicture(bool value) {
    if (isPictureInPicture_.value() != value) isPictureInPicture_.set(value);
}

void NowPlayingService::updateVideoState() {
    const auto& snapshot = snapshot_.value();
    if (!snapshot) {
        if (mediaKind_.value() != MediaKind::unknown) mediaKind_.set(MediaKind::unknown);
        setPictureInPicture(false);
        stopVideoTimer();
        return;
    }
    const bool large = hasLargeWindow(snapshot->pid);
    const MediaKind kind = VideoDetectionSupport::kind(snapshot->bundleID, snapshot->parentBundleID, snapshot->title,
                                                       snapshot->artist, large);
    if (kind != mediaKind_.value()) mediaKind_.set(kind);
    if (kind != MediaKind::video) {
        stopVideoTimer();
        setPictureInPicture(false);
        return;
    }
    if (snapshot->isPlaying) {
        videoTick();
        if (!videoTimer_.isActive()) {
            Life life = alive_.guard();
            videoTimer_ = backends_.queue.scheduleRepeating(kVideoTickInterval, kVideoTickTolerance, [this, life] {
                if (life) videoTick();
            });
        }
    } else {
        stopVideoTimer();
        setPictureInPicture(pictureInPictureVisible());
    }
}

void NowPlayingService::stopVideoTimer() {
    videoTimer_.cancel();
    lastVideoTick_.reset();
}

void NowPlayingService::videoTick() {
    setPictureInPicture(pictureInPictureVisible());
    const Date now = backends_.queue.now();
    if (configuration_.videoWatchLogEnabled() && lastVideoTick_) {
        if (watchLog_.value().days.empty()) watchLog_.set(readWatchLog());
        WatchTimeLog log = watchLog_.value();
        log.add(*lastVideoTick_, now, kMaxWatchChunk, configuration_.calendar());
        log.prune(kWatchLogDays);
        watchLog_.set(log);
        writeWatchLog();
    }
    lastVideoTick_ = now;
}

void NowPlayingService::writeWatchLog() {
    // The retry dies with the service.
    watchLogRetry_.saved(watchLogFile_.write(watchLog_.value(), backends_.queue.now()), backends_.queue,
                         [this] { writeWatchLog(); });
}

bool NowPlayingService::hasLargeWindow(std::optional<int32_t> pid) {
    if (!pid) return false;
    const auto windows = backends_.windows.windows();
    if (!windows) return false;
    return std::any_of(windows->begin(), windows->end(), [&](const WindowSample& w) {
        return w.ownerPID == *pid && w.layer == WindowList::kNormalLayer && w.bounds.width() >= 480 &&
               w.bounds.height() >= 270;
    });
}

// Browsers show picture-in-picture video in a top-level window of their own.
bool NowPlayingService::pictureInPictureVisible() {
    const auto windows = backends_.windows.allWindows();
    if (!windows) return false;
    return std::any_of(windows->begin(), windows->end(), [](const WindowInfo& w) {
        return w.onScreen && VideoDetectionSupport::isPictureInPictureWindow(w.title, w.windowClass, w.windowInstance);
    });
}

WatchTimeLog NowPlayingService::readWatchLog() {
    constexpr std::string_view instead = "the watch time starts again";
    if (auto json = watchLogFile_.read(instead)) {
        if (auto log = WatchTimeLog::fromJson(*json)) return *log;
        watchLogFile_.reject("not a watch-time log", instead);
    }
    // Kept aside at once rather than overwritten by the next write.
    watchLogFile_.moveKeptFileAside(backends_.queue.now());
    return {};
}
