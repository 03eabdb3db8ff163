#pragma once

// Runs a function on a caller's KorvidMRQueue.

#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <functional>
#include <utility>

namespace QueueDelivery {

inline void run(void* context) {
    auto* work = static_cast<std::function<void()>*>(context);
    (*work)();
    delete work;
}

inline void async(KorvidMRQueue* queue, std::function<void()> work) {
    if (!queue || !queue->dispatch) return;
    queue->dispatch(queue->owner, &run, new std::function<void()>(std::move(work)));
}

}  // namespace QueueDelivery
