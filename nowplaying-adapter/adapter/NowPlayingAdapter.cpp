#include "nowplaying-adapter/adapter/NowPlayingAdapter.h"

#include "nowplaying-adapter/adapter/AnswerRegistry.h"
#include "nowplaying-adapter/adapter/CommandLineSupport.h"
#include "nowplaying-adapter/adapter/StateLine.h"
#include "nowplaying-adapter/adapter/Utf8Support.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Reads standard input in pieces that end after a line feed or after
// kMaxPieceBytes bytes, whichever comes first.
class PieceReader {
public:
    explicit PieceReader(int fd) : fd_(fd) {}

    // None at the end of input or on a read error.
    std::optional<std::string> next() {
        std::string piece;
        for (;;) {
            if (start_ == end_) {
                if (atEnd_) break;
                const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    atEnd_ = true;
                    break;
                }
                start_ = 0;
                end_ = static_cast<std::size_t>(n);
            }
            const char c = buffer_[start_++];
            piece.push_back(c);
            if (c == '\n' || piece.size() == NowPlayingAdapter::kMaxPieceBytes) return piece;
        }
        if (piece.empty()) return std::nullopt;
        return piece;  // the last line had no line feed
    }

private:
    int fd_;
    char buffer_[4096];
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

constexpr const char* kNotificationNames[] = {
    MediaRemoteNames::kInfoDidChange,
    MediaRemoteNames::kIsPlayingDidChange,
    MediaRemoteNames::kApplicationDidChange,
    MediaRemoteNames::kClientStateDidChange,
};

}  // namespace

NowPlayingAdapter::NowPlayingAdapter(const MediaRemoteFunctions& functions, LineWriter& writer,
                                     std::chrono::nanoseconds answerWait)
    : mr_(functions), writer_(writer), answerWait_(answerWait) {
    workQueue_.start();
}

NowPlayingAdapter::~NowPlayingAdapter() {
    std::unique_lock lock(emissionsLock_);
    emissionsDone_.wait(lock, [this] { return emissionsUnderWay_ == 0; });
}

template <typename Call>
std::optional<FrameworkAnswer> NowPlayingAdapter::ask(Call call, const ClientIdentifierReaders& readers) {
    auto& registry = AnswerRegistry::shared();
    const uint64_t request = registry.open(readers);
    call(AnswerRegistry::context(request));
    // The wait counts from here, after the framework call has returned.
    return registry.waitAndClose(request, std::chrono::steady_clock::now() + answerWait_);
}

std::optional<std::optional<NowPlayingInfo>> NowPlayingAdapter::fetchInfo() {
    auto answer =
        ask([&](void* context) { mr_.getNowPlayingInfo(workQueue_.abi(), &AnswerRegistry::infoHandler, context); });
    if (!answer) return std::nullopt;
    return std::move(std::get<std::optional<NowPlayingInfo>>(*answer));
}

std::optional<bool> NowPlayingAdapter::fetchIsPlaying() {
    auto answer =
        ask([&](void* context) { mr_.getIsPlaying(workQueue_.abi(), &AnswerRegistry::isPlayingHandler, context); });
    if (!answer) return std::nullopt;
    return std::get<bool>(*answer);
}

std::optional<int32_t> NowPlayingAdapter::fetchPID() {
    if (!mr_.getPID) return std::nullopt;
    auto answer = ask([&](void* context) { mr_.getPID(workQueue_.abi(), &AnswerRegistry::pidHandler, context); });
    if (!answer) return std::nullopt;
    return std::get<int32_t>(*answer);
}

std::optional<ClientAnswer> NowPlayingAdapter::fetchClient() {
    if (!mr_.getClient || !mr_.clientBundleIdentifier) return std::nullopt;
    const ClientIdentifierReaders readers{mr_.clientBundleIdentifier, mr_.clientParentBundleIdentifier};
    auto answer =
        ask([&](void* context) { mr_.getClient(workQueue_.abi(), &AnswerRegistry::clientHandler, context); }, readers);
    if (!answer) return std::nullopt;
    return std::get<ClientAnswer>(std::move(*answer));
}

void NowPlayingAdapter::emitState() {
    // An unanswered info query counts as nothing playing.
    std::optional<NowPlayingInfo> info = fetchInfo().value_or(std::nullopt);
    const std::optional<bool> playing = fetchIsPlaying();
    StateLine state = StateLine::build(info, playing, secondsSince1970());
    if (auto pid = fetchPID()) state.addPid(*pid);
    if (auto client = fetchClient()) state.addClient(client->bundleId, client->parentBundleId);
    writer_.writeState(state);
}

void NowPlayingAdapter::scheduleEmit(std::chrono::milliseconds delay) {
    {
        std::lock_guard lock(pendingLock_);
        if (emitPending_) return;
        emitPending_ = true;
    }
    {
        std::lock_guard lock(emissionsLock_);
        ++emissionsUnderWay_;
    }
    try {
        std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            {
                std::lock_guard lock(pendingLock_);
                emitPending_ = false;  // a request from now on schedules the next emission
            }
            emitState();
            finishEmission();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: this emission is skipped, the next request tries again.
        {
            std::lock_guard lock(pendingLock_);
            emitPending_ = false;
        }
        finishEmission();
    }
}

void NowPlayingAdapter::finishEmission() {
    std::lock_guard lock(emissionsLock_);
    --emissionsUnderWay_;
    emissionsDone_.notify_all();
}

bool NowPlayingAdapter::runCommand(std::string_view text) {
    if (!Utf8Support::isValid(text)) return false;
    const auto command = CommandLineSupport::parse(text);
    switch (command.kind) {
    case CommandLineSupport::Command::Kind::seek:
        if (!mr_.setElapsedTime) return false;
        mr_.setElapsedTime(command.seconds);
        return true;
    case CommandLineSupport::Command::Kind::send:
        if (!mr_.sendCommand) return false;
        return mr_.sendCommand(command.number, nullptr) != 0;
    case CommandLineSupport::Command::Kind::invalid: break;
    }
    return false;
}

void NowPlayingAdapter::acknowledge(std::string_view command, bool ok) {
    JsonLine line;
    line.add("v", int64_t{1}).add("type", "ack").add("command", std::string(command)).add("ok", ok);
    writer_.writeLine(line);
}

void NowPlayingAdapter::handleInputPiece(std::string_view bytes) {
    if (!Utf8Support::isValid(bytes)) return;
    const std::string_view text = CommandLineSupport::trimmed(bytes);
    if (text.empty()) return;
    acknowledge(text, runCommand(text));
    scheduleEmit(kCommandDelay);
}

void NowPlayingAdapter::runSnapshot() {
    emitState();
    writer_.exitProcess(0);
}

void NowPlayingAdapter::runCommandMode(const char* argument) {
    const bool ok = argument && runCommand(argument);
    acknowledge(argument ? argument : "", ok);
    writer_.exitProcess(ok ? 0 : 1);
}

void NowPlayingAdapter::onNotification(void* context, const char*) {
    static_cast<NowPlayingAdapter*>(context)->scheduleEmit(kNotificationDelay);
}

void NowPlayingAdapter::readCommandsUntilEOF(int inputFd) {
    PieceReader reader(inputFd);
    while (auto piece = reader.next()) handleInputPiece(*piece);
    writer_.exitProcess(0);
}

void NowPlayingAdapter::runWatch(SerialQueue& mainQueue, int inputFd) {
    if (mr_.registerForNotifications) mr_.registerForNotifications(mainQueue.abi());
    if (mr_.addNotificationObserver)
        for (const char* name : kNotificationNames)
            mr_.addNotificationObserver(name, &NowPlayingAdapter::onNotification, this);
    std::thread([this, inputFd] { readCommandsUntilEOF(inputFd); }).detach();
    emitState();
    mainQueue.runForever();
    writer_.exitProcess(0);
}
