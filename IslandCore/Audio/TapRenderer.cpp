#include "IslandCore/Audio/TapRenderer.h"

#include <algorithm>

size_t TapRenderer::describe(const RawBuffer* list, size_t count, std::array<MixerSupport::Buffer, kMaxBuffers>& into) {
    size_t stored = 0;
    for (size_t i = 0; i < count && stored < kMaxBuffers; ++i) {
        const RawBuffer& raw = list[i];
        if (!raw.data || raw.channels == 0) continue;
        const int64_t frames = static_cast<int64_t>(raw.byteSize) / (4 * static_cast<int64_t>(raw.channels));
        into[stored++] = MixerSupport::Buffer(static_cast<float*>(raw.data), raw.channels, frames);
    }
    return stored;
}

void TapRenderer::process(const RawBuffer* inputs, size_t inputCount, const RawBuffer* outputs, size_t outputCount,
                          TapGain& gain) {
    inputCount_ = describe(inputs, inputCount, inputs_);
    outputCount_ = describe(outputs, outputCount, outputs_);
    const float target = gain.target.load(std::memory_order_relaxed);
    const float current = gain.current.load(std::memory_order_relaxed);
    const float peak =
        MixerSupport::render(inputs_.data(), inputCount_, outputs_.data(), outputCount_, current, target);
    gain.current.store(target, std::memory_order_relaxed);
    if (peak > gain.peak.load(std::memory_order_relaxed)) gain.peak.store(peak, std::memory_order_relaxed);
    gain.blocks.fetch_add(1, std::memory_order_relaxed);
}
