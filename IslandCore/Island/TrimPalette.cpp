#include "IslandCore/Island/TrimPalette.h"

TrimPalette TrimPalette::standard(const HSB& accent) {
    return TrimPalette{
        HSB(0.31, 0.55, 0.68, 1),
        HSB(0.29, 0.6, 0.75, 1),
        {HSB(0.93, 0.45, 1, 0.95), HSB(0.12, 0.08, 1, 0.95), HSB(0.78, 0.35, 1, 0.95)},
        HSB(0.14, 0.75, 1, 1),
        HSB(0.12, 0.7, 1, 1),
        accent,
    };
}

TrimPalette TrimPalette::make(TrimColor color, IslandTrimStyle style, const HSB& accent,
                              const std::optional<HSB>& artwork) {
    TrimPalette palette = standard(accent);
    std::optional<HSB> chosen;
    switch (color) {
    case TrimColor::standard: return palette;
    case TrimColor::accent: chosen = accent; break;
    case TrimColor::artwork: chosen = artwork ? *artwork : accent; break;
    default: chosen = hsb(color); break;
    }
    if (!chosen) return palette;
    const HSB& c = *chosen;
    const double h = c.h(), s = c.s(), b = c.b();

    if (s < 0.1)
        palette.petals = {HSB(0, 0, 1, 0.95), HSB(0, 0, 0.88, 0.95), HSB(0, 0, 0.75, 0.95)};
    else
        palette.petals = {HSB(h, s, b, 0.95), HSB(h + 0.05, s * 0.55, 1, 0.95), HSB(h - 0.05, s * 0.8, b * 0.9, 0.95)};
    palette.sparkle = c;
    palette.neon = c;
    if (style == IslandTrimStyle::leaves) {
        palette.vine = HSB(h, s * 0.8, b * 0.75, 1);
        palette.leaf = c;
    }
    return palette;
}
