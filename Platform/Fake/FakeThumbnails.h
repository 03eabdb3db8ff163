#pragma once

// Thumbnails answered by the test: requests are recorded and answered at
// once with a 1×1 picture, or kept pending until the test answers them.

#include "Platform/Thumbnails.h"

#include <mutex>
#include <vector>

class FakeThumbnails final : public Thumbnails {
public:
    struct Request {
        std::filesystem::path path;
        std::int64_t pixels = 0;
        std::function<void(std::optional<RasterImage>)> completion;
    };

    void request(const std::filesystem::path& path, std::int64_t pixels,
                 std::function<void(std::optional<RasterImage>)> completion) override {
        std::unique_lock lock(mutex_);
        requested.push_back(path);
        if (answerAtOnce) {
            lock.unlock();
            completion(RasterImage{1, 1, 4, {0, 0, 0, 255}});
            return;
        }
        pending.push_back({path, pixels, std::move(completion)});
    }

    bool answerAtOnce = true;
    std::vector<std::filesystem::path> requested;
    std::vector<Request> pending;

private:
    std::mutex mutex_;
};
