#include "IslandCore/Island/TrimColor.h"

std::optional<HSB> hsb(TrimColor color) {
    switch (color) {
    case TrimColor::standard:
    case TrimColor::accent:
    case TrimColor::artwork: return std::nullopt;
    case TrimColor::pink: return HSB(0.93, 0.5, 1.0, 1);
    case TrimColor::red: return HSB(0.0, 0.75, 1.0, 1);
    case TrimColor::orange: return HSB(0.07, 0.8, 1.0, 1);
    case TrimColor::gold: return HSB(0.12, 0.7, 1.0, 1);
    case TrimColor::green: return HSB(0.33, 0.6, 0.85, 1);
    case TrimColor::teal: return HSB(0.48, 0.65, 0.9, 1);
    case TrimColor::blue: return HSB(0.6, 0.65, 1.0, 1);
    case TrimColor::purple: return HSB(0.77, 0.5, 1.0, 1);
    case TrimColor::white: return HSB(0.0, 0.0, 1.0, 1);
    }
    return std::nullopt;
}
