#include "Services/Island/WingMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace WingMetrics {

namespace {

constexpr double kEstimatedAdvance = 7;

// 8 points of padding on each side, and 4 for the fade of a scrolling text.
constexpr double kTextMargins = 16 + 4;

TextMeasure& installed() {
    static TextMeasure measure;
    return measure;
}

std::size_t characterCount(std::string_view text) {
    // Counts UTF-8 lead bytes, so a character is one however many bytes it takes.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

TextMeasure setTextMeasure(TextMeasure measure) { return std::exchange(installed(), std::move(measure)); }

double textWidth(std::string_view text) {
    if (const TextMeasure& measure = installed()) return measure(text);
    return kEstimatedAdvance * static_cast<double>(characterCount(text));
}

double wingWidth(std::string_view text, double min, double max) {
    const double width = std::ceil(textWidth(text) + kTextMargins);
    return std::min(max, std::max(min, width));
}

}  // namespace WingMetrics
