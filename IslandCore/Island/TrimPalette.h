#pragma once

#include "IslandCore/Foundation/HSB.h"
#include "IslandCore/Island/IslandTrimStyle.h"
#include "IslandCore/Island/TrimColor.h"

#include <array>
#include <optional>

// The colours of every trim element.
struct TrimPalette {
    HSB vine;
    HSB leaf;
    std::array<HSB, 3> petals;
    HSB heart;
    HSB sparkle;
    HSB neon;

    // The built-in palette; its neon is the accent colour.
    static TrimPalette standard(const HSB& accent);

    // The palette of a style in a chosen colour. Artwork falls back to the
    // accent colour when no artwork colour is known.
    static TrimPalette make(TrimColor color, IslandTrimStyle style, const HSB& accent,
                            const std::optional<HSB>& artwork);

    friend bool operator==(const TrimPalette&, const TrimPalette&) = default;
};
