#include "IslandCore/Settings/TrimColorChoice.h"

namespace TrimColorChoice {

TrimColor colour(const Choices& choices, IslandTrimStyle style) {
    const auto found = choices.find(std::string(toString(style)));
    if (found == choices.end()) return TrimColor::standard;
    return trimColorFromString(found->second).value_or(TrimColor::standard);
}

Choices choosing(Choices choices, IslandTrimStyle style, TrimColor colour) {
    choices[std::string(toString(style))] = std::string(toString(colour));
    return choices;
}

}  // namespace TrimColorChoice
