#pragma once

// How a number was obtained. exact ranks highest; captured readings give way
// to an exact event of the same request in the analytics.

#include <cstdint>
#include <string_view>

namespace tallyloom {

enum class Accuracy : uint8_t { exact, estimated, captured };

constexpr std::string_view toString(Accuracy accuracy) {
    switch (accuracy) {
    case Accuracy::exact: return "exact";
    case Accuracy::estimated: return "estimated";
    case Accuracy::captured: return "captured";
    }
    return "estimated";
}

// Never fails: "exact" and "captured" are recognised exactly, every other
// text (other letter cases and the empty text included) reads as estimated.
constexpr Accuracy accuracyFromString(std::string_view text) {
    if (text == "exact") return Accuracy::exact;
    if (text == "captured") return Accuracy::captured;
    return Accuracy::estimated;
}

}  // namespace tallyloom
