#include "Platform/Linux/ModuleAppAudioTaps.h"

#include "Platform/Linux/ProcessTree.h"
#include "Platform/MainQueue.h"

ModuleAppAudioTaps::ModuleAppAudioTaps(MainQueue& queue, Module& module, std::string server)
    : queue_(queue), module_(module), server_(std::move(server)) {}

ModuleAppAudioTaps::~ModuleAppAudioTaps() { alive_.expire(); }

void ModuleAppAudioTaps::build(uint32_t streamIndex, std::function<void(Result)> completion) {
    if (!opened_) {
        opened_ = true;
        if (const AudioModuleEntry* entry = module_.entry()) taps_ = entry->appAudioTaps(queue_, server_);
    }
    if (taps_) return taps_->build(streamIndex, std::move(completion));
    std::string why = "create tap: " + module_.failure();
    queue_.post([alive = alive_.guard(), why = std::move(why), completion = std::move(completion)]() mutable {
        if (alive) completion(Result(std::move(why)));
    });
}

bool ModuleAppAudioTaps::descendsFrom(int64_t pid, int64_t ancestor) {
    return ProcessTree::descendsFrom(pid, ancestor);
}
