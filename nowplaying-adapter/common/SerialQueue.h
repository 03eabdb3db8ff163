#pragma once

// A serial queue: work items run one at a time, in the order they were added,
// either on a thread of the queue's own (start) or on the thread that calls
// runForever (the main run loop). It can be handed to the media framework as
// a KorvidMRQueue.

#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SerialQueue {
public:
    SerialQueue();
    ~SerialQueue();  // runs what is still queued, then stops its thread
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> work);

    // Serves the queue on a thread of its own.
    void start();
    // Serves the queue on the calling thread until stop() is called.
    void runForever();
    // Ends serving once the queued work has run; work added afterwards runs
    // on the thread that adds it.
    void stop();

    KorvidMRQueue* abi() { return &abi_; }

private:
    static void dispatchFromFramework(void* owner, void (*work)(void*), void* context);
    void serve();

    KorvidMRQueue abi_{};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> items_;
    bool stopping_ = false;
    std::thread thread_;
};
