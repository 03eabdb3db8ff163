#pragma once

// Numbers written into and read from protocol text, files and commands,
// independent of the process locale (a German locale never turns 12.5 into
// "12,500").

#include <optional>
#include <string>
#include <string_view>

namespace NumberText {

// `value` with exactly `decimals` digits after the point, like printf's
// "%.Nf" in the C locale ("nan", "inf" and "-inf" for the non-finite).
std::string fixed(double value, int decimals);

// The finite number that the whole of `text` spells as a decimal: an optional
// sign, digits with an optional fraction, an optional exponent ("12", "-0.5",
// "+250", "1e3", ".5"). None for anything else, including "inf", "nan",
// hexadecimal forms, surrounding spaces and results beyond the double range.
std::optional<double> decimal(std::string_view text);

}  // namespace NumberText
