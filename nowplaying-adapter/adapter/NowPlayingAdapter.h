#pragma once

// The adapter: queries the framework and writes "state" lines, runs commands
// and acknowledges them, and coalesces requests for a fresh state.
//
// Threads: the framework answers on workQueue (a serial queue of the
// adapter's); the emitting thread waits for each answer at most answerWait;
// delayed emissions run on threads of their own; in watch mode a reader
// thread runs the commands from standard input. Lines go out through the
// LineWriter, which serialises them.

#include "nowplaying-adapter/adapter/AnswerRegistry.h"
#include "nowplaying-adapter/adapter/LineWriter.h"
#include "nowplaying-adapter/adapter/MediaRemoteFunctions.h"
#include "nowplaying-adapter/common/SerialQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>

class NowPlayingAdapter {
public:
    static constexpr std::chrono::milliseconds kAnswerWait{1500};
    static constexpr std::chrono::milliseconds kNotificationDelay{50};
    static constexpr std::chrono::milliseconds kCommandDelay{150};
    // The longest piece of a command line taken in one read.
    static constexpr std::size_t kMaxPieceBytes = 511;

    NowPlayingAdapter(const MediaRemoteFunctions& functions, LineWriter& writer,
                      std::chrono::nanoseconds answerWait = kAnswerWait);
    ~NowPlayingAdapter();  // waits for delayed emissions still under way
    NowPlayingAdapter(const NowPlayingAdapter&) = delete;
    NowPlayingAdapter& operator=(const NowPlayingAdapter&) = delete;

    // Queries the framework and writes one "state" line.
    void emitState();
    // One emission after `delay`; requests that come while one is pending are
    // absorbed by it (its delay is not extended).
    void scheduleEmit(std::chrono::milliseconds delay);

    // Runs one command; the result is the "ok" of its acknowledgement.
    bool runCommand(std::string_view text);
    void acknowledge(std::string_view command, bool ok);
    // One piece of standard input: dropped unless UTF-8, ignored when blank,
    // else run, acknowledged with its trimmed text, and followed by an emission.
    void handleInputPiece(std::string_view bytes);

    // The three modes; each ends the process.
    [[noreturn]] void runSnapshot();
    // `argument` null: the variable is unset.
    [[noreturn]] void runCommandMode(const char* argument);
    [[noreturn]] void runWatch(SerialQueue& mainQueue, int inputFd);

private:
    static void onNotification(void* context, const char* name);
    void readCommandsUntilEOF(int inputFd);
    void finishEmission();

    // Asks the framework and waits for the answer at most answerWait; none
    // when it did not come in time.
    template <typename Call>
    std::optional<FrameworkAnswer> ask(Call call, const ClientIdentifierReaders& readers = {});
    std::optional<std::optional<NowPlayingInfo>> fetchInfo();
    std::optional<bool> fetchIsPlaying();
    std::optional<int32_t> fetchPID();  // none also when the function is missing
    std::optional<ClientAnswer> fetchClient();

    MediaRemoteFunctions mr_;
    LineWriter& writer_;
    std::chrono::nanoseconds answerWait_;
    SerialQueue workQueue_;

    std::mutex pendingLock_;
    bool emitPending_ = false;

    std::mutex emissionsLock_;
    std::condition_variable emissionsDone_;
    int64_t emissionsUnderWay_ = 0;
};
