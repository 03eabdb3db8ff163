#pragma once

// Wing widths for posters. A text wing is measured in the wing font, which
// only the views know: the application installs their measure at start-up.
// Until then (and in tests that install nothing) a text is estimated at
// 7 points per character. Main thread only.

#include <functional>
#include <string_view>

namespace WingMetrics {

using TextMeasure = std::function<double(std::string_view text)>;

// Installs the measure of the wing font and returns the previous one; an
// empty function goes back to the estimate.
TextMeasure setTextMeasure(TextMeasure measure);

// The width of `text` in the wing font, in points.
double textWidth(std::string_view text);

// The wing width that fits `text` with its margins: ceil(width + 20), raised
// to `min` and then lowered to `max` (so `max` wins when `min` exceeds it).
double wingWidth(std::string_view text, double min, double max);

}  // namespace WingMetrics
