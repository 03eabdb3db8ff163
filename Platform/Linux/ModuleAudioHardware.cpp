#include "Platform/Linux/ModuleAudioHardware.h"

#include "Platform/MainQueue.h"

ModuleAudioHardware::Module& ModuleAudioHardware::programModule() {
    static Module module("The sound server client");
    return module;
}

ModuleAudioHardware::ModuleAudioHardware(MainQueue& queue, Module& module, std::string server, double openDelay)
    : queue_(queue), module_(module), server_(std::move(server)) {
    delay_ = queue_.postAfter(openDelay, [this, alive = alive_.guard()] {
        if (!alive) return;
        delayPassed_ = true;
        if (observed_) open();
    });
}

ModuleAudioHardware::~ModuleAudioHardware() {
    alive_.expire();
    delay_.cancel();
    forwarding_.cancel();
}

AudioHardware* ModuleAudioHardware::open() {
    if (!opened_) {
        opened_ = true;
        delay_.cancel();
        if (const AudioModuleEntry* entry = module_.entry()) {
            backend_ = entry->audioHardware(queue_, server_);
            if (backend_) forwarding_ = backend_->observe([observers = observers_] { observers->send(0); });
        }
    }
    return backend_.get();
}

void ModuleAudioHardware::unavailable(Completion done) {
    if (!done) return;
    queue_.post([alive = alive_.guard(), done = std::move(done)] {
        if (alive) done(kNoConnection);
    });
}

const AudioHardwareState& ModuleAudioHardware::state() const {
    return backend_ ? backend_->state() : unavailableState_;
}

Cancellable ModuleAudioHardware::observe(std::function<void()> changed) {
    if (!observed_) {
        observed_ = true;
        if (delayPassed_ && !opened_)
            queue_.post([this, alive = alive_.guard()] {
                if (alive) open();
            });
    }
    return observers_->add([changed = std::move(changed)](const int&) { changed(); });
}

void ModuleAudioHardware::setDefaultSink(const std::string& name, Completion done) {
    if (AudioHardware* backend = open()) return backend->setDefaultSink(name, std::move(done));
    unavailable(std::move(done));
}

void ModuleAudioHardware::setDefaultSource(const std::string& name, Completion done) {
    if (AudioHardware* backend = open()) return backend->setDefaultSource(name, std::move(done));
    unavailable(std::move(done));
}

void ModuleAudioHardware::setSinkVolume(const std::string& name, const ChannelVolumes::Volumes& volumes,
                                        Completion done) {
    if (AudioHardware* backend = open()) return backend->setSinkVolume(name, volumes, std::move(done));
    unavailable(std::move(done));
}

void ModuleAudioHardware::setSinkMute(const std::string& name, bool muted, Completion done) {
    if (AudioHardware* backend = open()) return backend->setSinkMute(name, muted, std::move(done));
    unavailable(std::move(done));
}

void ModuleAudioHardware::setStreamVolume(uint32_t index, const ChannelVolumes::Volumes& volumes, Completion done) {
    if (AudioHardware* backend = open()) return backend->setStreamVolume(index, volumes, std::move(done));
    unavailable(std::move(done));
}

void ModuleAudioHardware::setStreamMute(uint32_t index, bool muted, Completion done) {
    if (AudioHardware* backend = open()) return backend->setStreamMute(index, muted, std::move(done));
    unavailable(std::move(done));
}

bool ModuleAudioHardware::flush(double seconds) {
    // Every write opens the module: before that nothing was sent.
    return backend_ ? backend_->flush(seconds) : true;
}

bool ModuleAudioHardware::measuresLevels() const { return backend_ && backend_->measuresLevels(); }

void ModuleAudioHardware::attachMeter(uint32_t stream, std::shared_ptr<TapGain> gain) {
    if (backend_) backend_->attachMeter(stream, std::move(gain));
}

void ModuleAudioHardware::detachMeter(uint32_t stream) {
    if (backend_) backend_->detachMeter(stream);
}
