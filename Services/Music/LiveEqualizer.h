#pragma once

// Live band levels of the playing application's sound, for the equalizer
// bars. A stand-in until the live equalizer lands: it never captures, so
// `levels` stays absent and the bars pulse on their own. The now-playing
// feature replaces this class.

#include "Platform/Published.h"
#include "Platform/SharedInstance.h"

#include <optional>
#include <vector>

class LiveEqualizer : public SharedInstance<LiveEqualizer> {
public:
    // One level per band, 0 ... 1, while live capture runs (about 30 times a
    // second); absent otherwise. Published on the main queue; a new
    // subscriber gets the current value at once.
    Published<std::optional<std::vector<float>>> levels;

    static LiveEqualizer& unavailable() {
        static LiveEqualizer standIn;
        return standIn;
    }
};
