#pragma once

// Artwork decoding with Qt's image readers on one worker thread of its own:
// the image is read at its thumbnail size (formats that can, such as JPEG,
// decode at a reduced scale, so the full image is never held), turned
// upright by its orientation tag, and drawn into the colour sample with
// smooth interpolation. Requests are handled in the order received.

#include "Platform/ArtworkDecoder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class QtArtworkDecoder final : public ArtworkDecoder {
public:
    QtArtworkDecoder();
    // Waits for the request being decoded; the ones still queued are dropped.
    ~QtArtworkDecoder() override;

    void decode(std::vector<uint8_t> bytes, Completion completion) override;

    // The decoding itself, on the calling thread.
    static std::optional<DecodedArtwork> decodeNow(const std::vector<uint8_t>& bytes);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::vector<uint8_t>, Completion>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};
