#pragma once

// An artwork decoder that keeps every request until the test completes it,
// in any order and with any result.

#include "Platform/ArtworkDecoder.h"

#include <deque>

class FakeArtworkDecoder final : public ArtworkDecoder {
public:
    struct Request {
        std::vector<uint8_t> bytes;
        Completion completion;
    };

    void decode(std::vector<uint8_t> bytes, Completion completion) override {
        requests.push_back({std::move(bytes), std::move(completion)});
    }

    // Completes request `index` (in the order received) with `result`.
    void complete(size_t index, std::optional<DecodedArtwork> result) {
        auto completion = std::move(requests.at(index).completion);
        if (completion) completion(std::move(result));
    }

    // A uniform decoded artwork: a width x height thumbnail and a sample,
    // both of one premultiplied colour.
    static DecodedArtwork uniform(int64_t width, int64_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        DecodedArtwork out;
        out.thumbnail.width = width;
        out.thumbnail.height = height;
        for (int64_t i = 0; i < width * height; ++i) out.thumbnail.rgba.insert(out.thumbnail.rgba.end(), {r, g, b, a});
        for (int64_t i = 0; i < kSampleSide * kSampleSide; ++i) out.sample.insert(out.sample.end(), {r, g, b, a});
        return out;
    }

    std::deque<Request> requests;
};
