#pragma once

// Where the framework's answers meet the threads that wait for them.
//
// Each query gets a request number (a counter, never an address) that travels
// to the framework as the handler's context. The waiting thread closes the
// request when its wait ends, answered or not; an answer that arrives for a
// closed request is dropped, so a late answer never reaches a line that is
// already built or written. The registry lives for the whole process, so a
// handler that runs after everything else is gone still finds it.

#include "nowplaying-adapter/adapter/NowPlayingInfo.h"
#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

struct ClientAnswer {
    std::optional<std::string> bundleId;
    std::optional<std::string> parentBundleId;
};

// Info (none: nothing playing), is-playing, pid or client.
using FrameworkAnswer = std::variant<std::optional<NowPlayingInfo>, bool, int32_t, ClientAnswer>;

// How a client answer reads the client's identifiers while its handler runs.
struct ClientIdentifierReaders {
    MRNowPlayingClientGetBundleIdentifierFunction bundleIdentifier = nullptr;
    MRNowPlayingClientGetParentAppBundleIdentifierFunction parentBundleIdentifier = nullptr;
};

class AnswerRegistry {
public:
    static AnswerRegistry& shared();

    using ClientReaders = ClientIdentifierReaders;

    uint64_t open(ClientReaders readers = {});
    // Waits until the answer arrives or the deadline passes, then closes the request.
    std::optional<FrameworkAnswer> waitAndClose(uint64_t request, std::chrono::steady_clock::time_point deadline);

    static void* context(uint64_t request) { return reinterpret_cast<void*>(static_cast<uintptr_t>(request)); }

    // Handlers to give the framework.
    static void infoHandler(void* context, const KorvidMRInfo* info);
    static void isPlayingHandler(void* context, uint8_t playing);
    static void pidHandler(void* context, int32_t pid);
    static void clientHandler(void* context, const KorvidMRClient* client);

private:
    struct Request {
        ClientReaders readers;
        std::optional<FrameworkAnswer> answer;
    };

    bool isOpen(uint64_t request, ClientReaders* readers = nullptr);
    void deliver(uint64_t request, FrameworkAnswer answer);

    std::mutex mutex_;
    std::condition_variable answered_;
    uint64_t nextRequest_ = 1;
    std::unordered_map<uint64_t, Request> requests_;
};
