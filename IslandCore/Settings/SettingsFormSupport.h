#pragma once

// The arithmetic behind the settings pages' controls: stepped sliders over a
// real range and the value texts beside them. Stored values may come from
// anywhere (another version, a hand-edited file): a slider shows them clamped
// and never converts a non-finite or huge value to an integer.

#include <string>

namespace SettingsFormSupport {

// A slider from `minimum` to `maximum` in steps of `step` (all finite, step > 0).
struct SliderScale {
    double minimum = 0;
    double maximum = 1;
    double step = 1;

    // How many positions the slider has, both ends included.
    int stopCount() const;
    // The position that shows `value`: clamped into the range; NaN shows the minimum.
    int index(double value) const;
    // The value of a position (clamped to the positions that exist).
    double value(int index) const;
};

// A real number rounded to the nearest whole number (halves away from zero)
// in plain digits; "–" for NaN and infinities.
std::string wholeNumberText(double value);
// A size factor as a percentage: 0.85 → "85%".
std::string percentText(double factor);
// A delay in seconds as milliseconds: 0.15 → "150 ms".
std::string millisecondsText(double seconds);

}  // namespace SettingsFormSupport
