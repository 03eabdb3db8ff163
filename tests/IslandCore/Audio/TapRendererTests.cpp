#include "IslandCore/Audio/TapRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Raw = TapRenderer::RawBuffer;

Raw raw(std::vector<float>& samples, uint32_t channels) {
    return Raw{samples.data(), channels, static_cast<uint32_t>(samples.size() * sizeof(float))};
}

TEST(TapRenderer, DescribesAtMostSixteenUsableBuffers) {
    std::vector<std::vector<float>> storage(20, std::vector<float>(8, 0.5f));
    std::vector<Raw> inputs;
    for (auto& s : storage) inputs.push_back(raw(s, 2));
    // A buffer without data and one without channels are skipped; later buffers move up.
    inputs.insert(inputs.begin() + 1, Raw{nullptr, 2, 32});
    inputs.insert(inputs.begin() + 2, Raw{storage[0].data(), 0, 32});
    std::vector<float> out(8);
    const Raw outputs[] = {raw(out, 2)};

    TapRenderer renderer;
    TapGain gain;
    renderer.process(inputs.data(), inputs.size(), outputs, 1, gain);
    ASSERT_EQ(renderer.inputCount(), 16u);
    EXPECT_EQ(renderer.input(0).data, storage[0].data());
    EXPECT_EQ(renderer.input(1).data, storage[1].data());
    EXPECT_EQ(renderer.input(15).data, storage[15].data());
    EXPECT_EQ(renderer.input(0).frames, 4);
    EXPECT_EQ(renderer.outputCount(), 1u);
    EXPECT_EQ(gain.blocks.load(), 1);
}

TEST(TapRenderer, ATargetChangeRampsOverOneBlock) {
    std::vector<float> in(2 * 128, 0.5f), out(2 * 128);
    const Raw inputs[] = {raw(in, 2)};
    const Raw outputs[] = {raw(out, 2)};
    TapRenderer renderer;
    TapGain gain(1.0f);

    renderer.process(inputs, 1, outputs, 1, gain);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 127], 0.5f);

    gain.target = 0.25f;
    renderer.process(inputs, 1, outputs, 1, gain);
    EXPECT_FLOAT_EQ(out[0], 0.5f);  // first frame still at 1.0
    EXPECT_FLOAT_EQ(out[2 * 127 + 1], 0.125f);  // last frame at 0.25
    EXPECT_GT(out[2 * 64], 0.125f);
    EXPECT_LT(out[2 * 64], 0.5f);
    EXPECT_FLOAT_EQ(gain.current.load(), 0.25f);

    renderer.process(inputs, 1, outputs, 1, gain);
    for (float s : out) EXPECT_FLOAT_EQ(s, 0.125f);
    EXPECT_EQ(gain.blocks.load(), 3);
}

TEST(TapRenderer, PeakRisesUntilReset) {
    std::vector<float> loud(4, -0.8f), quiet(4, 0.1f), out(4);
    const Raw outputs[] = {raw(out, 2)};
    TapRenderer renderer;
    TapGain gain(0.0f);  // muted: the peak is measured before the gain
    const Raw loudIn[] = {raw(loud, 2)};
    const Raw quietIn[] = {raw(quiet, 2)};
    renderer.process(loudIn, 1, outputs, 1, gain);
    renderer.process(quietIn, 1, outputs, 1, gain);
    EXPECT_FLOAT_EQ(gain.peak.load(), 0.8f);
    gain.peak = 0;
    renderer.process(quietIn, 1, outputs, 1, gain);
    EXPECT_FLOAT_EQ(gain.peak.load(), 0.1f);
}

}  // namespace
