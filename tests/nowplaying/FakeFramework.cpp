#include "FakeFramework.h"

FakeFramework* FakeFramework::installed = nullptr;

namespace {

void runAndDelete(void* context) {
    auto* work = static_cast<std::function<void()>*>(context);
    (*work)();
    delete work;
}

void deliver(KorvidMRQueue* queue, std::function<void()> work) {
    queue->dispatch(queue->owner, &runAndDelete, new std::function<void()>(std::move(work)));
}

}  // namespace

FakeFramework::FakeFramework() { installed = this; }

FakeFramework::~FakeFramework() {
    // Answers still held are dropped: the queue they were meant for may be gone.
    installed = nullptr;
}

MediaRemoteFunctions FakeFramework::functions() const {
    MediaRemoteFunctions f;
    f.getNowPlayingInfo = &getInfo;
    f.getIsPlaying = &getIsPlaying;
    f.getPID = &getPID;
    f.getClient = &getClient;
    f.clientBundleIdentifier = &bundleIdentifier;
    f.clientParentBundleIdentifier = &parentBundleIdentifier;
    f.sendCommand = &sendCommand;
    f.setElapsedTime = &setElapsedTime;
    return f;
}

void FakeFramework::setString(const std::string& key, const std::string& value) {
    const std::string& k = texts_.emplace_back(key);
    const std::string& v = texts_.emplace_back(value);
    KorvidMRInfoEntry entry{};
    entry.key = k.c_str();
    entry.kind = KorvidMRValueString;
    entry.text = v.c_str();
    entry.length = v.size();
    entries_.push_back(entry);
}

void FakeFramework::setNumber(const std::string& key, double value) {
    const std::string& k = texts_.emplace_back(key);
    KorvidMRInfoEntry entry{};
    entry.key = k.c_str();
    entry.kind = KorvidMRValueNumber;
    entry.number = value;
    entries_.push_back(entry);
}

void FakeFramework::answer(const std::string& query, KorvidMRQueue* queue, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (held.count(query))
        heldAnswers_.emplace_back(queue, std::move(work));
    else
        deliver(queue, std::move(work));
}

void FakeFramework::release() {
    std::vector<std::pair<KorvidMRQueue*, std::function<void()>>> answers;
    {
        std::lock_guard lock(mutex_);
        answers.swap(heldAnswers_);
    }
    for (auto& [queue, work] : answers) deliver(queue, std::move(work));
}

std::vector<int32_t> FakeFramework::commands() {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<double> FakeFramework::elapsedTimes() {
    std::lock_guard lock(mutex_);
    return elapsed_;
}

void FakeFramework::getInfo(KorvidMRQueue* queue, KorvidMRInfoHandler handler, void* context) {
    FakeFramework* f = installed;
    f->answer("info", queue, [f, handler, context] {
        KorvidMRInfo info{f->entries_.data(), f->entries_.size()};
        handler(context, f->hasInfo ? &info : nullptr);
    });
}

void FakeFramework::getIsPlaying(KorvidMRQueue* queue, KorvidMRIsPlayingHandler handler, void* context) {
    const uint8_t playing = installed->playing ? 1 : 0;
    installed->answer("playing", queue, [handler, context, playing] { handler(context, playing); });
}

void FakeFramework::getPID(KorvidMRQueue* queue, KorvidMRPIDHandler handler, void* context) {
    const int32_t pid = installed->pid;
    installed->answer("pid", queue, [handler, context, pid] { handler(context, pid); });
}

void FakeFramework::getClient(KorvidMRQueue* queue, KorvidMRClientHandler handler, void* context) {
    FakeFramework* f = installed;
    f->answer("client", queue, [f, handler, context] { handler(context, f->client ? &*f->client : nullptr); });
}

const char* FakeFramework::bundleIdentifier(const KorvidMRClient* client) { return client->bundleId; }

const char* FakeFramework::parentBundleIdentifier(const KorvidMRClient* client) { return client->parentBundleId; }

uint8_t FakeFramework::sendCommand(int32_t command, const void*) {
    std::lock_guard lock(installed->mutex_);
    installed->commands_.push_back(command);
    return installed->commandResult ? 1 : 0;
}

void FakeFramework::setElapsedTime(double seconds) {
    std::lock_guard lock(installed->mutex_);
    installed->elapsed_.push_back(seconds);
}
