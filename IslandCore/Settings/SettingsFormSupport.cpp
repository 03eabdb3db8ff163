#include "IslandCore/Settings/SettingsFormSupport.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace SettingsFormSupport {

int SliderScale::stopCount() const {
    if (!(step > 0) || !(maximum > minimum)) return 1;
    return static_cast<int>(std::lround((maximum - minimum) / step)) + 1;
}

int SliderScale::index(double value) const {
    if (std::isnan(value)) return 0;
    const double clamped = std::clamp(value, minimum, maximum);
    if (!(step > 0)) return 0;
    const int last = stopCount() - 1;
    return std::clamp(static_cast<int>(std::lround((clamped - minimum) / step)), 0, last);
}

double SliderScale::value(int index) const {
    const int clamped = std::clamp(index, 0, stopCount() - 1);
    if (clamped == stopCount() - 1) return maximum;
    return minimum + step * clamped;
}

std::string wholeNumberText(double value) {
    if (!std::isfinite(value)) return "\u2013";
    const double rounded = std::round(value);
    char buffer[400];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, 0);
    if (error != std::errc()) return "\u2013";
    return std::string(buffer, end);
}

std::string percentText(double factor) { return wholeNumberText(factor * 100) + "%"; }

std::string millisecondsText(double seconds) { return wholeNumberText(seconds * 1000) + " ms"; }

std::string pointsText(double points) { return wholeNumberText(std::trunc(points)) + " pt"; }

}  // namespace SettingsFormSupport
