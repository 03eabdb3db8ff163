#pragma once

// One volume tap's audio callback: describes the callback's input and output
// buffer lists in storage made once (at most `kMaxBuffers` each, skipping
// buffers without data or channels), renders the input to the output with a
// ramp from the gain the previous block ended on to the wanted gain, and
// records the peak and the block count in the shared TapGain.
// process() allocates nothing and takes no lock.

#include "IslandCore/Audio/MixerSupport.h"
#include "IslandCore/Audio/TapGain.h"

#include <array>
#include <cstddef>
#include <cstdint>

class TapRenderer {
public:
    static constexpr size_t kMaxBuffers = 16;

    // One buffer of a callback's list as the sound system hands it over:
    // interleaved 32-bit float samples, `byteSize` bytes in all.
    struct RawBuffer {
        void* data = nullptr;
        uint32_t channels = 0;
        uint32_t byteSize = 0;
    };

    void process(const RawBuffer* inputs, size_t inputCount, const RawBuffer* outputs, size_t outputCount,
                 TapGain& gain);

    // The descriptions of the last call (for tests).
    size_t inputCount() const { return inputCount_; }
    size_t outputCount() const { return outputCount_; }
    const MixerSupport::Buffer& input(size_t i) const { return inputs_[i]; }

private:
    static size_t describe(const RawBuffer* list, size_t count, std::array<MixerSupport::Buffer, kMaxBuffers>& into);

    std::array<MixerSupport::Buffer, kMaxBuffers> inputs_{};
    std::array<MixerSupport::Buffer, kMaxBuffers> outputs_{};
    size_t inputCount_ = 0;
    size_t outputCount_ = 0;
};
