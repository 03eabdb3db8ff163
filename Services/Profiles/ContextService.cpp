#include "Services/Profiles/ContextService.h"

#include "IslandCore/Profiles/ContextSupport.h"
#include "Platform/AudioHardware.h"
#include "Platform/CameraActivity.h"
#include "Platform/DesktopActivity.h"
#include "Platform/MainQueue.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"
#include "Settings/SettingsStore.h"

ContextService::ContextService(Sources sources) : sources_(std::move(sources)) {
    ContextSnapshot initial;
    initial.now = sources_.queue.now();
    snapshot.set(initial);
}

ContextService::~ContextService() { alive_.expire(); }

void ContextService::later() {
    AliveToken::Guard life = alive_.guard();
    sources_.queue.post([this, life] {
        if (life) refresh();
    });
}

void ContextService::start() {
    if (started_) return;
    started_ = true;
    AliveToken::Guard life = alive_.guard();
    auto whileAlive = [this, life](auto work) {
        return [this, life, work](const auto& value) {
            if (life) work(*this, value);
        };
    };
    cancellables_.push_back(sources_.desktop.applicationActivated().sink(
        whileAlive([](ContextService& c, std::monostate) { c.refresh(); })));
    cancellables_.push_back(
        sources_.screens.changed().sink(whileAlive([](ContextService& c, std::monostate) { c.refresh(); })));
    cancellables_.push_back(
        sources_.cameras.changed().sink(whileAlive([](ContextService& c, std::monostate) { c.refresh(); })));
    if (sources_.battery)
        cancellables_.push_back(sources_.battery->sink(whileAlive([](ContextService& c, const auto& reading) {
            c.battery_ = reading;
            c.later();
        })));
    if (sources_.mediaKind)
        cancellables_.push_back(sources_.mediaKind->sink(whileAlive([](ContextService& c, MediaKind kind) {
            c.mediaKind_ = kind;
            c.later();
        })));
    if (sources_.playing)
        cancellables_.push_back(sources_.playing->sink(whileAlive([](ContextService& c, bool playing) {
            c.playing_ = playing;
            c.later();
        })));
    if (sources_.events)
        cancellables_.push_back(sources_.events->sink(whileAlive([](ContextService& c, const auto& events) {
            c.events_ = events;
            c.later();
        })));
    cancellables_.push_back(sources_.audio.observe([this, life] {
        if (life) audioChanged();
    }));
    audioChanged();
    refresh();
}

void ContextService::audioChanged() {
    // Only the current default source is watched: a change of default, or of
    // its running state, samples again.
    const AudioHardwareState& state = sources_.audio.state();
    const AudioDeviceState* source = state.available ? state.source(state.defaultSource) : nullptr;
    const std::string device = source ? source->name : std::string();
    const bool running = source && source->running;
    if (device == micDevice_ && running == micRunning_) return;
    micDevice_ = device;
    micRunning_ = running;
    if (started_) refresh();
}

void ContextService::refresh() {
    ContextSnapshot next;
    next.now = sources_.queue.now();
    if (std::optional<WindowIdentity> window = sources_.desktop.frontmostWindow())
        next.frontmostBundleID = sources_.workspace.applicationID(*window);
    next.calendarEventInProgress = ContextSupport::eventInProgress(events_, next.now);
    const double lead = static_cast<double>(sources_.settings.calendarLeadMinutes.value()) * 60;
    next.calendarEventSoon = ContextSupport::eventSoon(events_, next.now, lead);
    next.micInUse = micRunning_;
    next.cameraInUse = sources_.cameras.inUse();
    next.videoPlaying = ContextSupport::videoPlaying(mediaKind_, playing_);
    next.audioPlaying = ContextSupport::audioPlaying(mediaKind_, playing_);
    next.onAC = battery_ ? battery_->onAC : true;
    std::vector<std::string> names;
    for (const ScreenInfo& screen : sources_.screens.screens()) names.push_back(screen.name);
    next.externalDisplay = ContextSupport::externalDisplay(names);
    snapshot.set(std::move(next));
}

void ContextService::setNeedsMinuteTicks(bool needed) {
    if (!needed) {
        minuteTimer_.cancel();
        ticking_ = false;
        return;
    }
    if (ticking_) return;
    ticking_ = true;
    AliveToken::Guard life = alive_.guard();
    minuteTimer_ = sources_.queue.scheduleRepeating(60, 10, [this, life] {
        if (life) refresh();
    });
}
