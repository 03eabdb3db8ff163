#include "IslandCore/Audio/MixerSupport.h"

#include "IslandCore/Audio/AudioSupport.h"
#include "IslandCore/Audio/MixerSetting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace MixerSupport {

std::optional<std::string> appBundleID(const std::optional<std::string>& identifier) {
    if (!identifier || identifier->empty()) return std::nullopt;
    const std::string& id = *identifier;
    if (id.starts_with("com.apple.WebKit.")) return std::string("com.apple.Safari");
    if (id == "org.mozilla.plugincontainer") return std::string("org.mozilla.firefox");
    constexpr std::string_view helper = ".helper";
    std::string lower = id;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    if (const auto at = lower.find(helper); at != std::string::npos) return id.substr(0, at);
    return id;
}

bool isSystemProcess(const std::optional<std::string>& identifier) {
    static constexpr std::array<std::string_view, 7> system{
        "com.apple.audio.coreaudiod",    "com.apple.systemsoundserverd", "com.apple.CoreSpeech", "com.apple.siri",
        "com.apple.accessibility.heard", "com.apple.controlcenter",      "dev.korvid.Korvid"};
    if (!identifier) return false;
    return std::find(system.begin(), system.end(), *identifier) != system.end();
}

float render(const Buffer* inputs, size_t inputCount, const Buffer* outputs, size_t outputCount, float from, float to) {
    int64_t inputChannels = 0;
    int64_t inputFrames = 0;
    bool anyFrames = false;
    for (size_t b = 0; b < inputCount; ++b) {
        if (inputs[b].channels <= 0) continue;
        inputChannels += inputs[b].channels;
        inputFrames = anyFrames ? std::min(inputFrames, inputs[b].frames) : inputs[b].frames;
        anyFrames = true;
    }
    if (inputFrames < 0) inputFrames = 0;

    float peak = 0;
    int64_t offset = 0;
    for (size_t o = 0; o < outputCount; ++o) {
        const Buffer& out = outputs[o];
        const int64_t frames = std::max<int64_t>(out.frames, 0);
        const int64_t carried = std::min(frames, inputFrames);
        for (int64_t i = 0; i < out.channels; ++i) {
            // Find the input buffer and channel that feed this output channel.
            const int64_t source = std::min(offset + i, std::max<int64_t>(inputChannels - 1, 0));
            const Buffer* in = nullptr;
            int64_t channel = 0;
            if (inputChannels > 0) {
                int64_t first = 0;
                for (size_t b = 0; b < inputCount; ++b) {
                    if (inputs[b].channels <= 0) continue;
                    if (source < first + inputs[b].channels) {
                        in = &inputs[b];
                        channel = source - first;
                        break;
                    }
                    first += inputs[b].channels;
                }
            }
            for (int64_t k = 0; k < frames; ++k) {
                float& sample = out.data[k * out.channels + i];
                if (k < carried && in) {
                    const float x = in->data[k * in->channels + channel];
                    peak = std::max(peak, std::fabs(x));
                    const float r = carried < 2 ? 1.0f : static_cast<float>(k) / static_cast<float>(carried - 1);
                    sample = x * (from + (to - from) * r);
                } else {
                    sample = 0;
                }
            }
        }
        offset += std::max<int64_t>(out.channels, 0);
    }
    return peak;
}

int64_t levelNumber(double level, bool muted) {
    return AudioSupport::levelNumber(MixerSetting(level, muted).volume(), muted);
}

}  // namespace MixerSupport
