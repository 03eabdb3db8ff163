#pragma once

// A window capture that answers with pictures the test sets per window,
// cut to the asked rectangle (cells outside the picture are black), and
// records every request. A window without a picture cannot be captured.
// A gate, when set, is awaited inside every capture (to hold one open).

#include "Platform/WindowCapture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class FakeWindowCapture final : public WindowCapture {
public:
    struct Request {
        std::uint64_t window;
        Rect pixels;
    };

    void setPicture(std::uint64_t window, RasterImage picture) {
        std::lock_guard lock(mutex_);
        pictures_[window] = std::move(picture);
    }
    void removePicture(std::uint64_t window) {
        std::lock_guard lock(mutex_);
        pictures_.erase(window);
    }
    void setScale(double scale) { scale_ = scale; }
    // Called (outside the lock) at the start of every capture.
    void setGate(std::function<void()> gate) {
        std::lock_guard lock(mutex_);
        gate_ = std::move(gate);
    }
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    double scale(std::uint64_t) override { return scale_; }

    std::optional<RasterImage> capture(std::uint64_t window, const Rect& pixels) override {
        std::function<void()> gate;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back({window, pixels});
            gate = gate_;
        }
        if (gate) gate();
        std::lock_guard lock(mutex_);
        auto it = pictures_.find(window);
        if (it == pictures_.end()) return std::nullopt;
        const RasterImage& source = it->second;
        RasterImage out;
        out.width = static_cast<int>(pixels.size.width);
        out.height = static_cast<int>(pixels.size.height);
        out.bands = 4;
        if (out.width < 1 || out.height < 1) return std::nullopt;
        out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const int sx = static_cast<int>(pixels.origin.x) + x, sy = static_cast<int>(pixels.origin.y) + y;
                std::uint8_t* to = out.pixels.data() + (static_cast<std::size_t>(y) * out.width + x) * 4;
                to[3] = 255;
                if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height || source.bands != 4) continue;
                const std::uint8_t* from = source.pixel(sx, sy);
                std::copy(from, from + 4, to);
            }
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::uint64_t, RasterImage> pictures_;
    std::vector<Request> requests_;
    std::function<void()> gate_;
    double scale_ = 1;
};
