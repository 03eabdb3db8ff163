#pragma once

// An image codec over scripted pictures: a file is a picture when a raster
// was given for its path. Transcoding writes a small text naming the plan
// ("jpeg 800 q60 keep") into the destination; decoding gives the raster as
// it was given, at any limit. Writing can be made to fail. Records
// transcodes and PNG writes. Safe from any thread.

#include "Platform/ImageCodec.h"

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FakeImageCodec final : public ImageCodec {
public:
    struct Transcode {
        std::filesystem::path source;
        std::optional<std::int64_t> maxDimension;
        ImageEncoding encoding;
        std::filesystem::path destination;
    };

    void setImage(const std::filesystem::path& path, RasterImage image) {
        std::lock_guard lock(mutex_);
        images_[path] = std::move(image);
    }
    void setWriteFails(bool fails) { setWritesBeforeFailing(fails ? 0 : -1); }
    // Writes (transcodes and PNG files) succeed this many times, then fail;
    // -1: never fail.
    void setWritesBeforeFailing(int count) {
        std::lock_guard lock(mutex_);
        writesLeft_ = count;
    }
    std::vector<Transcode> transcodes() const {
        std::lock_guard lock(mutex_);
        return transcodes_;
    }
    std::vector<std::filesystem::path> pngWrites() const {
        std::lock_guard lock(mutex_);
        return pngWrites_;
    }

    Outcome transcode(const std::filesystem::path& source, std::optional<std::int64_t> maxDimension,
                      const ImageEncoding& encoding, const std::filesystem::path& destination,
                      const std::function<bool()>& cancelled) override {
        std::lock_guard lock(mutex_);
        if (cancelled && cancelled()) return Outcome::cancelled;
        transcodes_.push_back({source, maxDimension, encoding, destination});
        if (!images_.contains(source)) return Outcome::unreadable;
        if (!takeWrite()) return Outcome::writeFailed;
        std::ofstream(destination, std::ios::trunc) << describe(maxDimension, encoding);
        return Outcome::written;
    }

    std::optional<RasterImage> decode(const std::filesystem::path& source, std::optional<std::int64_t>) override {
        std::lock_guard lock(mutex_);
        auto found = images_.find(source);
        if (found == images_.end()) return std::nullopt;
        return found->second;
    }

    std::optional<std::string> encodePNG(const RasterImage& image) override {
        std::lock_guard lock(mutex_);
        if (writesLeft_ == 0 || !image.isValid()) return std::nullopt;
        return "PNG " + std::to_string(image.width) + "x" + std::to_string(image.height);
    }

    bool writePNG(const RasterImage& image, const std::filesystem::path& destination) override {
        std::lock_guard lock(mutex_);
        pngWrites_.push_back(destination);
        if (!image.isValid() || !takeWrite()) return false;
        std::ofstream(destination, std::ios::trunc) << "PNG " << image.width << "x" << image.height;
        return true;
    }

    static std::string describe(std::optional<std::int64_t> maxDimension, const ImageEncoding& encoding) {
        static const char* names[] = {"jpeg", "png", "heic", "tiff"};
        std::string text = names[static_cast<int>(encoding.format)];
        if (maxDimension) text += " " + std::to_string(*maxDimension);
        if (encoding.quality) text += " q" + std::to_string(std::lround(*encoding.quality * 100));
        text += encoding.keepMetadata ? " keep" : " strip";
        return text;
    }

private:
    bool takeWrite() {
        if (writesLeft_ == 0) return false;
        if (writesLeft_ > 0) --writesLeft_;
        return true;
    }

    mutable std::mutex mutex_;
    std::map<std::filesystem::path, RasterImage> images_;
    int writesLeft_ = -1;
    std::vector<Transcode> transcodes_;
    std::vector<std::filesystem::path> pngWrites_;
};
