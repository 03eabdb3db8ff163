#include "Services/Watch/WatchService.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "IslandCore/Watch/PixelSignature.h"
#include "IslandCore/Watch/ProgressBarSupport.h"
#include "IslandCore/Watch/WatchVerdict.h"
#include "Platform/Log.h"
#include "Platform/RandomUUID.h"
#include "Platform/SerialWorker.h"
#include "Platform/SoundPlayer.h"
#include "Platform/ThisProcess.h"
#include "Platform/Workspace.h"
#include "Services/Island/LiveActivity.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/AppResources.h"
#include "Platform/BoundedProcessRunner.h"
#include "Services/Timers/TimerService.h"
#include "Services/Watch/WatchImageSupport.h"
#include "Services/Watch/WatchScreen.h"
#include "Services/Watch/WatchTemplateText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace {

constexpr double kCacheSeconds = 10;
constexpr double kFirstWake = 1;
constexpr double kShortestSleep = 0.2;
constexpr double kMissingFactor = 3;
constexpr double kMissingMinimum = 5;
constexpr int kWorkerNice = 10;
const Date kDistantPast = Date::fromSecondsSince1970(-62135596800.0);

// The JSON array in `file`, decoded element by element; empty when the file
// is missing or cannot be used (then kept, see StoreFile).
template <typename T>
std::vector<T> readList(StoreFile& file) {
    constexpr std::string_view instead = "starting without it";
    const auto json = file.read(instead);
    if (!json) return {};
    try {
        if (!json->is_array()) throw WatchDecodeError("not a JSON array");
        std::vector<T> list;
        for (const auto& element : *json) list.push_back(T::fromJson(element));
        return list;
    } catch (const std::exception& e) {
        file.reject(e.what(), instead);
        return {};
    }
}

// Whether `list` reached the disk.
template <typename T>
bool writeList(const std::vector<T>& list, StoreFile& file, Date now) {
    nlohmann::json array = nlohmann::json::array();
    for (const T& element : list) array.push_back(element.toJson());
    return file.write(array, now);
}

// A Shortcut name names one program directly in the Shortcuts folder.
bool isShortcutName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           name.front() != '.';
}

// Whole seconds for a log line; values no integer holds read as 0.
int64_t wholeSeconds(double seconds) {
    if (!std::isfinite(seconds) || std::abs(seconds) >= 9.2e18) return 0;
    return static_cast<int64_t>(std::trunc(seconds));
}

WatchObservation observation(WatchScreen& screen, const RasterImage& image, const WatchRule& rule, Date time,
                             const std::optional<std::string>& knownText) {
    WatchObservation result;
    result.time = time;
    if (rule.needsOCR()) result.text = knownText ? *knownText : screen.recognizeText(image);
    if (rule.needsSignature() || rule.needsProgressBar()) {
        if (auto pixels = WatchImageSupport::rgba(image, WatchService::kPixelWidth)) {
            if (rule.needsSignature())
                result.signature = PixelSignature::make(pixels->rgba, pixels->width, pixels->height,
                                                        WatchService::kSignatureWidth, WatchService::kSignatureHeight);
            else
                result.progress = ProgressBarSupport::fillFraction(pixels->rgba, pixels->width, pixels->height,
                                                                   WatchService::kBarTolerance);
        }
    }
    return result;
}

}  // namespace

// The state of the worker thread: only touched by the jobs, which run one at a time.
struct WatchService::Worker {
    explicit Worker(WatchScreen& source) : screen(source) {}

    WatchScreen& screen;
    // The window list and when it was fetched (successfully or not).
    std::optional<std::vector<WatchWindow>> content;
    Date fetchedAt = kDistantPast;
    // The last picture of each text watch and the text read from it: identical
    // pixels are not read again.
    struct Reading {
        RasterImage image;
        std::string text;
    };
    std::map<UUID, Reading> readings;

    std::optional<WatchWindow> findWindow(const RegionWatch& watch, Date now) {
        const auto holdsID = [&] {
            return std::any_of(content->begin(), content->end(),
                               [&](const WatchWindow& w) { return w.windowID == watch.windowID; });
        };
        if (!(content && now.secondsSince(fetchedAt) <= kCacheSeconds && holdsID())) {
            content = screen.windows(true);
            fetchedAt = now;
        }
        if (!content) return std::nullopt;
        const auto index = WatchWindowSupport::match(*content, watch);
        if (!index) return std::nullopt;
        return (*content)[*index];
    }
};

struct WatchService::TickResult {
    RunState state = RunState::missing;
    std::optional<WatchObservation> observation;
};

WatchService::WatchService(Backends backends)
    : backends_(std::move(backends)),
      watchesFile_(backends_.supportFolder / kWatchesFile, kSizeLimit),
      templatesFile_(backends_.supportFolder / kTemplatesFile, kSizeLimit) {
    if (!backends_.newID) backends_.newID = randomUUID;
    worker_ = std::make_shared<Worker>(backends_.screen);
    if (!backends_.background) {
        thread_ = std::make_unique<SerialWorker>();
        // Screen work yields to everything the user is doing.
        thread_->post([] { ThisProcess::setThreadNice(kWorkerNice); });
    }
    hasPermission_.set(backends_.screenCaptureAllowed ? backends_.screenCaptureAllowed() : false);
    watches_.set(readList<RegionWatch>(watchesFile_));
    templates_.set(readList<WatchTemplate>(templatesFile_));
}

WatchService::~WatchService() {
    // The quit's last try of a save that failed.
    watchesRetry_.flush();
    templatesRetry_.flush();
    alive_.expire();
    wake_.cancel();
    observers_.clear();
    shortcuts_.clear();
    // Waits for a running job; queued ones are dropped.
    thread_.reset();
}

double WatchService::sanitizedInterval(double interval) {
    if (!std::isfinite(interval)) return RegionWatch::kDefaultInterval;
    return std::max(interval, 0.0);
}

// ---- the watch list and the templates

// Each retry dies with the service.
void WatchService::saveWatches() {
    watchesRetry_.saved(writeList(watches_.value(), watchesFile_, backends_.queue.now()), backends_.queue,
                        [this] { saveWatches(); });
}

void WatchService::saveTemplates() {
    templatesRetry_.saved(writeList(templates_.value(), templatesFile_, backends_.queue.now()), backends_.queue,
                          [this] { saveTemplates(); });
}

void WatchService::forget(const UUID& id) {
    evaluators_.erase(id);
    runOnWorker([id](Worker& worker) { worker.readings.erase(id); });
    if (statuses_.value().count(id)) {
        auto statuses = statuses_.value();
        statuses.erase(id);
        statuses_.set(std::move(statuses));
    }
}

void WatchService::add(RegionWatch watch) {
    auto list = watches_.value();
    list.push_back(std::move(watch));
    watches_.set(std::move(list));
    saveWatches();
    restartLoop();
}

void WatchService::update(RegionWatch watch) {
    auto list = watches_.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const RegionWatch& w) { return w.id == watch.id; });
    if (it == list.end()) {
        add(std::move(watch));
        return;
    }
    const UUID id = watch.id;
    *it = std::move(watch);
    watches_.set(std::move(list));
    forget(id);
    saveWatches();
    restartLoop();
}

void WatchService::remove(const UUID& id) {
    auto list = watches_.value();
    std::erase_if(list, [&](const RegionWatch& w) { return w.id == id; });
    watches_.set(std::move(list));
    forget(id);
    saveWatches();
    restartLoop();
}

void WatchService::toggle(const UUID& id) {
    auto list = watches_.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const RegionWatch& w) { return w.id == id; });
    if (it == list.end()) return;
    it->enabled = !it->enabled;
    watches_.set(std::move(list));
    forget(id);
    saveWatches();
    restartLoop();
}

void WatchService::saveTemplate(WatchTemplate watchTemplate) {
    if (watchTemplate.isBuiltIn()) return;
    auto list = templates_.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const WatchTemplate& t) { return t.id == watchTemplate.id; });
    if (it != list.end())
        *it = std::move(watchTemplate);
    else
        list.push_back(std::move(watchTemplate));
    templates_.set(std::move(list));
    saveTemplates();
}

WatchTemplate WatchService::duplicateTemplate(const WatchTemplate& source) {
    std::string name = AppResources::localized("%@ copy");
    const std::string shown = WatchTemplateText::name(source);
    if (auto at = name.find("%@"); at != std::string::npos) name.replace(at, 2, shown);
    WatchTemplate copy = source.duplicate(backends_.newID().toString(), std::move(name));
    saveTemplate(copy);
    return copy;
}

void WatchService::removeTemplate(const std::string& id) {
    auto list = templates_.value();
    std::erase_if(list, [&](const WatchTemplate& t) { return t.id == id; });
    templates_.set(std::move(list));
    saveTemplates();
}

// ---- the loop

void WatchService::setActive(bool on) {
    active_ = on;
    if (on) {
        observeSystem();
        restartLoop();
        return;
    }
    stopLoop();
    observers_.clear();
    backends_.activities.end(kWingID);
}

void WatchService::observeSystem() {
    if (!observers_.empty()) return;
    AliveToken::Guard alive = alive_.guard();
    if (backends_.sleepChanges)
        observers_.push_back(backends_.sleepChanges->sink([this, alive](bool asleep) {
            if (!alive || asleep == asleep_) return;
            asleep_ = asleep;
            restartLoop();
        }));
    if (backends_.lockChanges)
        observers_.push_back(backends_.lockChanges->sink([this, alive](bool locked) {
            if (!alive || locked == locked_) return;
            locked_ = locked;
            restartLoop();
        }));
    // Marks the observers as installed even where the session reports nothing.
    observers_.emplace_back([] {});
}

void WatchService::stopLoop() {
    ++generation_;
    running_ = false;
    wake_.cancel();
    wake_ = {};
    pass_.clear();
    due_.clear();
}

void WatchService::restartLoop() {
    stopLoop();
    const bool allowed = backends_.screenCaptureAllowed ? backends_.screenCaptureAllowed() : false;
    if (allowed != hasPermission_.value()) hasPermission_.set(allowed);

    std::vector<UUID> enabled;
    for (const RegionWatch& watch : watches_.value())
        if (watch.enabled) enabled.push_back(watch.id);
    if (!active_ || enabled.empty()) {
        updateActivity();
        return;
    }
    if (asleep_ || locked_ || !allowed) {
        // A locked or sleeping session pauses the watches whatever the permission says.
        const RunState state = asleep_ || locked_ ? RunState::paused : RunState::noPermission;
        for (const UUID& id : enabled) setStatus(id, [state](Status& s) { s.state = state; });
        updateActivity();
        return;
    }
    running_ = true;
    const uint64_t generation = generation_;
    AliveToken::Guard alive = alive_.guard();
    backends_.queue.post([this, alive, generation] {
        if (alive && generation == generation_) startPass();
    });
}

void WatchService::startPass() {
    const Date now = backends_.queue.now();
    pass_.clear();
    for (const RegionWatch& watch : watches_.value()) {
        if (!watch.enabled) continue;
        auto due = due_.find(watch.id);
        if (due != due_.end() && due->second > now) continue;
        pass_.push_back(watch.id);
    }
    tickNext();
}

void WatchService::runOnWorker(std::function<void(Worker&)> job) {
    auto work = [worker = worker_, job = std::move(job)] { job(*worker); };
    if (backends_.background)
        backends_.background(std::move(work));
    else
        thread_->post(std::move(work));
}

void WatchService::tickNext() {
    while (!pass_.empty()) {
        const UUID id = pass_.front();
        pass_.erase(pass_.begin());
        const auto& list = watches_.value();
        auto it = std::find_if(list.begin(), list.end(), [&](const RegionWatch& w) { return w.id == id; });
        if (it == list.end() || !it->enabled) continue;

        const RegionWatch watch = *it;
        const uint64_t generation = generation_;
        const Date now = backends_.queue.now();
        AliveToken::Guard alive = alive_.guard();
        MainQueue::Poster poster = backends_.queue.poster();
        runOnWorker([this, alive, poster, generation, watch, now](Worker& worker) {
            TickResult result;
            if (auto window = worker.findWindow(watch, now)) {
                if (auto image = captureRegion(worker.screen, *window, watch.region)) {
                    std::optional<std::string> known;
                    auto reading = worker.readings.find(watch.id);
                    if (watch.rule.needsOCR() && reading != worker.readings.end() &&
                        reading->second.image.pixels == image->pixels && reading->second.image.width == image->width)
                        known = reading->second.text;
                    result.observation = observation(worker.screen, *image, watch.rule, now, known);
                    if (watch.rule.needsOCR() && !known)
                        worker.readings[watch.id] = {std::move(*image), result.observation->text.value_or("")};
                    result.state = RunState::watching;
                } else {
                    result.state = RunState::hidden;
                }
            }
            poster.post([this, alive, generation, watch, result = std::move(result)]() mutable {
                if (alive) finishTick(generation, watch, std::move(result));
            });
        });
        return;
    }

    // The pass is over: sleep until the next watch is due.
    const Date now = backends_.queue.now();
    Date wake = now.adding(kFirstWake);
    if (!due_.empty()) {
        wake = due_.begin()->second;
        for (const auto& [id, due] : due_) wake = std::min(wake, due);
    }
    const uint64_t generation = generation_;
    AliveToken::Guard alive = alive_.guard();
    wake_ = backends_.queue.postAfter(std::max(wake.secondsSince(now), kShortestSleep), [this, alive, generation] {
        if (alive && generation == generation_) startPass();
    });
}

bool WatchService::isCurrent(const RegionWatch& watch) const {
    for (const RegionWatch& w : watches_.value())
        if (w.id == watch.id) return w == watch && w.enabled;
    return false;
}

void WatchService::finishTick(uint64_t generation, const RegionWatch& watch, TickResult result) {
    // A restarted or stopped loop, or a changed, disabled or removed watch,
    // no longer wants this sample.
    if (generation != generation_ || !running_) return;
    if (!isCurrent(watch)) {
        tickNext();
        return;
    }

    switch (result.state) {
    case RunState::missing:
        setStatus(watch.id, [](Status& s) {
            s.state = RunState::missing;
            s.text = AppResources::localized("Window closed");
        });
        break;
    case RunState::hidden:
        setStatus(watch.id, [](Status& s) {
            s.state = RunState::hidden;
            s.text = AppResources::localized("Hidden");
        });
        break;
    default: {
        const WatchObservation& seen = *result.observation;
        auto evaluator = evaluators_.try_emplace(watch.id, watch.rule).first;
        const WatchEvaluation evaluation = evaluator->second.evaluate(seen);
        setStatus(watch.id, [&](Status& s) {
            s = Status{RunState::watching, evaluation.status, evaluation.progress, evaluation.satisfied,
                       seen.text.value_or("")};
        });
        if (evaluation.fired) announce(watch, seen.text.value_or(""));
        break;
    }
    }
    // announce() may have changed the list (a follow-up never does, but stay safe).
    if (generation != generation_) return;

    const double interval = sanitizedInterval(watch.interval);
    const double delay =
        result.state == RunState::watching ? interval : std::max(kMissingFactor * interval, kMissingMinimum);
    due_[watch.id] = backends_.queue.now().adding(delay);
    tickNext();
}

void WatchService::setStatus(const UUID& id, const std::function<void(Status&)>& change) {
    auto statuses = statuses_.value();
    auto it = statuses.find(id);
    const bool existed = it != statuses.end();
    const Status current = existed ? it->second : Status{};
    Status changed = current;
    change(changed);
    if (existed && changed == current) return;
    statuses[id] = std::move(changed);
    statuses_.set(std::move(statuses));
    updateActivity();
}

void WatchService::rearm(const UUID& id) {
    if (auto it = evaluators_.find(id); it != evaluators_.end()) it->second.reset();
    if (statuses_.value().count(id)) {
        auto statuses = statuses_.value();
        statuses[id].matched = false;
        statuses_.set(std::move(statuses));
    }
    backends_.activities.end(kAlertWingID);
}

void WatchService::requestPermission() {
    const bool allowed = backends_.requestScreenCapture ? backends_.requestScreenCapture() : false;
    hasPermission_.set(allowed);
}

// ---- alerts, follow-ups and the wing

void WatchService::announce(const RegionWatch& watch, const std::string& text) {
    const bool failed = watch.rule.needsOCR() && WatchVerdictSupport::of(text) == WatchVerdict::failure;
    if (watch.outcome.sound) backends_.sounds.play(failed ? "Basso" : "Hero");
    if (watch.outcome.alert) {
        const std::string symbol = failed ? "xmark.octagon.fill" : "eye.trianglebadge.exclamationmark.fill";
        const WingTint tint = failed ? WingTint::systemRed() : WingTint::systemGreen();
        LiveActivity alert;
        alert.id = kAlertWingID;
        alert.sectionID = kSectionID;
        alert.wingWidth = WingMetrics::wingWidth(watch.name, 70, 140);
        alert.leading = [symbol, tint] { return WingContent::icon(symbol, tint); };
        alert.trailing = [name = watch.name, tint] { return WingContent::text(name, tint); };
        backends_.activities.post(std::move(alert), ActivityPriority::alert, kAlertSeconds);
    }
    perform(watch.outcome.followUp, watch.name);
}

void WatchService::perform(const WatchFollowUp& followUp, const std::string& watchName) {
    if (const auto* open = std::get_if<WatchFollowUp::OpenFile>(&followUp.action)) {
        if (!open->path.empty()) backends_.workspace.openFile(fs::path(open->path));
    } else if (const auto* shortcut = std::get_if<WatchFollowUp::RunShortcut>(&followUp.action)) {
        if (!isShortcutName(shortcut->name)) {
            Log::island().error("watch %{public}s: shortcut failed (%d)", watchName, -1);
            return;
        }
        BoundedProcessRunner::Request request;
        request.executable = backends_.shortcutsFolder / shortcut->name;
        request.timeout = kShortcutTimeout;
        request.outputLimit = kShortcutOutputLimit;
        AliveToken::Guard alive = alive_.guard();
        const uint64_t key = nextShortcut_++;
        shortcuts_[key] = BoundedProcessRunner::run(
            std::move(request), backends_.queue, [this, alive, key, watchName](BoundedProcessRunner::Output output) {
                if (output.status == 0 && !output.timedOut)
                    Log::island().info("watch %{public}s: shortcut ran", watchName);
                else
                    Log::island().error("watch %{public}s: shortcut failed (%d)", watchName, output.status);
                // The finished run's handle goes once this delivery is over.
                backends_.queue.post([this, alive, key] {
                    if (alive) shortcuts_.erase(key);
                });
            });
    } else if (const auto* timer = std::get_if<WatchFollowUp::StartTimer>(&followUp.action)) {
        TimerService* timers = backends_.timer ? backends_.timer() : nullptr;
        if (!timers) return;
        if (!timers->state().value().countdown.isIdle()) {
            Log::island().info("watch %{public}s: timer already set, not started", watchName);
            return;
        }
        const double seconds = std::isfinite(timer->seconds) ? std::clamp(timer->seconds, 0.0, 1e9) : 0.0;
        timers->setMode(TimerMode::timer);
        timers->setDuration(seconds);
        timers->startCountdown();
        Log::island().info("watch %{public}s: timer started for %ld s", watchName, wholeSeconds(timer->seconds));
    }
}

void WatchService::updateActivity() {
    const auto& statuses = statuses_.value();
    std::optional<UUID> shown;
    for (const RegionWatch& watch : watches_.value()) {
        if (!watch.enabled) continue;
        auto it = statuses.find(watch.id);
        if (it != statuses.end() && it->second.state == RunState::watching) {
            shown = watch.id;
            break;
        }
    }
    if (!active_ || !shown) {
        backends_.activities.end(kWingID);
        return;
    }
    AliveToken::Guard alive = alive_.guard();
    const UUID id = *shown;
    LiveActivity wing;
    wing.id = kWingID;
    wing.sectionID = kSectionID;
    wing.wingWidth = 56;
    wing.leading = [this, alive, id] {
        std::optional<double> progress;
        if (alive)
            if (auto it = statuses_.value().find(id); it != statuses_.value().end()) progress = it->second.progress;
        return WingContent::ring(progress, WingTint::accent(), "eye.fill");
    };
    wing.trailing = [this, alive, id] {
        std::string text;
        if (alive)
            if (auto it = statuses_.value().find(id); it != statuses_.value().end()) text = it->second.text;
        return WingContent::text(text.empty() ? "\u2026" : text, WingTint::primaryText());
    };
    wing.contentChanged = statuses_.publisher().map([](const auto&) { return std::monostate{}; });
    backends_.activities.post(std::move(wing), ActivityPriority::ongoing);
}

// ---- the screen, for the editor and the loop

std::optional<RasterImage> WatchService::captureRegion(WatchScreen& screen, const WatchWindow& window,
                                                       const Rect& region) {
    const double scale = screen.scale(window);
    const auto geometry = WatchWindowSupport::captureGeometry(window.frame.size, region, scale);
    if (!geometry) return std::nullopt;
    const Rect pixels(std::round(geometry->source.origin.x * scale), std::round(geometry->source.origin.y * scale),
                      static_cast<double>(geometry->pixelWidth), static_cast<double>(geometry->pixelHeight));
    auto image = screen.capture(window, pixels);
    if (!image || !image->isValid()) return std::nullopt;
    return image;
}

WatchObservation WatchService::observe(WatchScreen& screen, const RasterImage& image, const WatchRule& rule,
                                       Date time) {
    return observation(screen, image, rule, time, std::nullopt);
}

void WatchService::pickableWindows(std::function<void(std::vector<WatchWindow>)> done) {
    AliveToken::Guard alive = alive_.guard();
    MainQueue::Poster poster = backends_.queue.poster();
    const std::string own = backends_.ownApplicationID;
    runOnWorker([alive, poster, own, done = std::move(done)](Worker& worker) {
        auto windows = worker.screen.windows(false);
        auto offered = windows ? WatchWindowSupport::pickable(*windows, own) : std::vector<WatchWindow>{};
        poster.post([alive, done, offered = std::move(offered)]() mutable {
            if (alive) done(std::move(offered));
        });
    });
}

void WatchService::capture(const WatchWindow& window, const Rect& region,
                           std::function<void(std::optional<RasterImage>)> done) {
    AliveToken::Guard alive = alive_.guard();
    MainQueue::Poster poster = backends_.queue.poster();
    runOnWorker([alive, poster, window, region, done = std::move(done)](Worker& worker) {
        auto image = captureRegion(worker.screen, window, region);
        poster.post([alive, done, image = std::move(image)]() mutable {
            if (alive) done(std::move(image));
        });
    });
}

void WatchService::probe(const WatchWindow& window, const Rect& region,
                         std::function<void(std::optional<ProbeResult>)> done) {
    AliveToken::Guard alive = alive_.guard();
    MainQueue::Poster poster = backends_.queue.poster();
    runOnWorker([alive, poster, window, region, done = std::move(done)](Worker& worker) {
        std::optional<ProbeResult> result;
        if (auto image = captureRegion(worker.screen, window, region))
            result = ProbeResult{worker.screen.recognizeText(*image),
                                 static_cast<double>(image->width) / std::max(image->height, 1)};
        poster.post([alive, done, result = std::move(result)]() mutable {
            if (alive) done(std::move(result));
        });
    });
}

void WatchService::observe(RasterImage image, const WatchRule& rule, Date time,
                           std::function<void(WatchObservation)> done) {
    AliveToken::Guard alive = alive_.guard();
    MainQueue::Poster poster = backends_.queue.poster();
    runOnWorker([alive, poster, image = std::move(image), rule, time, done = std::move(done)](Worker& worker) {
        WatchObservation result = observation(worker.screen, image, rule, time, std::nullopt);
        poster.post([alive, done, result = std::move(result)]() mutable {
            if (alive) done(std::move(result));
        });
    });
}
