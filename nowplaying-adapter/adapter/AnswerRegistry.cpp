#include "nowplaying-adapter/adapter/AnswerRegistry.h"

#include <utility>

namespace {

uint64_t requestOf(void* context) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(context)); }

std::optional<std::string> textOf(const char* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

}  // namespace

AnswerRegistry& AnswerRegistry::shared() {
    static AnswerRegistry* registry = new AnswerRegistry;  // never destroyed: late handlers may still run at exit
    return *registry;
}

uint64_t AnswerRegistry::open(ClientReaders readers) {
    std::lock_guard lock(mutex_);
    const uint64_t request = nextRequest_++;
    requests_.emplace(request, Request{readers, std::nullopt});
    return request;
}

std::optional<FrameworkAnswer> AnswerRegistry::waitAndClose(uint64_t request,
                                                            std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    answered_.wait_until(lock, deadline, [&] {
        auto it = requests_.find(request);
        return it == requests_.end() || it->second.answer.has_value();
    });
    auto it = requests_.find(request);
    if (it == requests_.end()) return std::nullopt;
    auto answer = std::move(it->second.answer);
    requests_.erase(it);
    return answer;
}

bool AnswerRegistry::isOpen(uint64_t request, ClientReaders* readers) {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(request);
    if (it == requests_.end() || it->second.answer) return false;
    if (readers) *readers = it->second.readers;
    return true;
}

void AnswerRegistry::deliver(uint64_t request, FrameworkAnswer answer) {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(request);
    if (it == requests_.end() || it->second.answer) return;  // closed: the wait is over
    it->second.answer = std::move(answer);
    answered_.notify_all();
}

void AnswerRegistry::infoHandler(void* context, const KorvidMRInfo* info) {
    auto& registry = shared();
    const uint64_t request = requestOf(context);
    if (!registry.isOpen(request)) return;  // spares copying the artwork of a late answer
    std::optional<NowPlayingInfo> copy;
    if (info) copy = NowPlayingInfo::copy(*info);
    registry.deliver(request, std::move(copy));
}

void AnswerRegistry::isPlayingHandler(void* context, uint8_t playing) {
    shared().deliver(requestOf(context), playing != 0);
}

void AnswerRegistry::pidHandler(void* context, int32_t pid) { shared().deliver(requestOf(context), pid); }

void AnswerRegistry::clientHandler(void* context, const KorvidMRClient* client) {
    auto& registry = shared();
    const uint64_t request = requestOf(context);
    ClientReaders readers;
    if (!registry.isOpen(request, &readers)) return;
    ClientAnswer answer;
    if (client) {
        if (readers.bundleIdentifier) answer.bundleId = textOf(readers.bundleIdentifier(client));
        if (readers.parentBundleIdentifier) answer.parentBundleId = textOf(readers.parentBundleIdentifier(client));
    }
    registry.deliver(request, std::move(answer));
}
