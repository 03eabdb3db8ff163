#pragma once

// One decoration of the bloom progress bar: a flower, leaf or bud that sits on
// the vine at a place along the bar and opens as the fill reaches it.

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

struct Blossom {
    enum class Kind { flower, leaf, bud };

    double position = 0;  // along the bar, as a fraction of its width; 0.03 ... 0.98
    Kind kind = Kind::flower;
    double side = 1;  // +1 grows upward from the vine, -1 downward
    double scale = 1;  // size factor, 0.7 <= scale < 1.3
    int petals = 5;  // 5 or 6 (flowers)
    double hueShift = 0;  // added to the palette hue, -0.08 <= hueShift < 0.08
    double phase = 0;  // 0 <= phase < 2π: sway of the stem, turn of the petals

    friend bool operator==(const Blossom&, const Blossom&) = default;
};

inline constexpr EnumNames<Blossom::Kind, 3> kBlossomKindNames{
    {{{Blossom::Kind::flower, "flower"}, {Blossom::Kind::leaf, "leaf"}, {Blossom::Kind::bud, "bud"}}}};

constexpr std::string_view toString(Blossom::Kind kind) { return kBlossomKindNames.toString(kind); }
constexpr std::optional<Blossom::Kind> blossomKindFromString(std::string_view raw) {
    return kBlossomKindNames.fromString(raw);
}
