#pragma once

// Reading command lines: trimming, splitting into words and the command table.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace CommandLineSupport {

// Removes Unicode white space and line ends from both ends of valid UTF-8.
std::string_view trimmed(std::string_view utf8);

// Splits at every single space character (tab and the Unicode space
// separators; line ends are not separators). Two separators in a row give an
// empty word between them.
std::vector<std::string_view> words(std::string_view utf8);

struct Command {
    enum class Kind { send, seek, invalid };
    Kind kind = Kind::invalid;
    int32_t number = 0;  // send: the framework's command number
    double seconds = 0;  // seek: finite, at least 0
};

// The command a line asks for. Words are compared exactly; after the first,
// only the second word of "seek" is read, and it must be a finite decimal
// number of at least 0 and nothing else.
Command parse(std::string_view utf8);

// A decimal number (optional sign, digits, point, exponent) filling the whole
// word; none for anything else, including values too large for a double.
std::optional<double> decimalNumber(std::string_view word);

}  // namespace CommandLineSupport
