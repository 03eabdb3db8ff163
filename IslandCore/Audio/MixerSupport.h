#pragma once

// The rules under the per-application mixer: which application owns an audio
// stream, which processes are never shown, the real-time gain routine and
// the level number of a row.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace MixerSupport {

// One buffer of interleaved 32-bit float samples; sample (frame f, channel c)
// is data[f * channels + c]. It does not own its memory.
struct Buffer {
    float* data = nullptr;
    int64_t channels = 0;
    int64_t frames = 0;

    Buffer() = default;
    Buffer(float* samples, int64_t channelCount, int64_t frameCount)
        : data(samples), channels(channelCount), frames(frameCount) {}
};

// The application key of a stream's identifier: helper and plug-in processes
// map to the application that owns them ("….helper…" keeps the part before
// ".helper", compared case-insensitively). Absent or empty → absent.
std::optional<std::string> appBundleID(const std::optional<std::string>& identifier);

// True for the audio server's own processes and Korvid itself, which the mixer never lists.
bool isSystemProcess(const std::optional<std::string>& identifier);

// Fills every output buffer from the input buffers with a linear ramp from
// `from` (first frame) to `to` (last frame carrying audio) and returns the
// peak absolute input sample copied. Input channels are numbered across the
// input buffers; surplus output channels repeat the last input channel;
// frames without input are written as 0. Allocates nothing, takes no lock.
float render(const Buffer* inputs, size_t inputCount, const Buffer* outputs, size_t outputCount, float from, float to);

// The number shown beside an application's slider for its stored level: the
// sound server's percentage of the volume the level gives it
// (AudioSupport::levelNumber of MixerSetting::volume), 0 while muted.
int64_t levelNumber(double level, bool muted);

}  // namespace MixerSupport
