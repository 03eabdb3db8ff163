#pragma once

// A text recognizer that answers with scripted texts: by the picture's size
// when one was given for it, else the default. Records every picture's size.

#include "Platform/TextRecognizer.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

class FakeTextRecognizer final : public TextRecognizer {
public:
    void setText(int width, int height, std::string text) {
        std::lock_guard lock(mutex_);
        bySize_[{width, height}] = std::move(text);
    }
    void setDefaultText(std::string text) {
        std::lock_guard lock(mutex_);
        default_ = std::move(text);
    }
    std::vector<std::pair<int, int>> recognizedSizes() const {
        std::lock_guard lock(mutex_);
        return sizes_;
    }

    std::string recognize(const RasterImage& image, const std::function<bool()>&) override {
        std::lock_guard lock(mutex_);
        sizes_.emplace_back(image.width, image.height);
        auto found = bySize_.find({image.width, image.height});
        return found != bySize_.end() ? found->second : default_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::pair<int, int>, std::string> bySize_;
    std::string default_;
    std::vector<std::pair<int, int>> sizes_;
};
