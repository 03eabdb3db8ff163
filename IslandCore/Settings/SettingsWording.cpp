#include "IslandCore/Settings/SettingsWording.h"

#include <array>
#include <utility>

namespace SettingsWording {

namespace {

// Longer phrases first, so "a closed MacBook" wins over "MacBook" and "Mac".
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kWords{{
    {"On displays without a notch it's a pill in the menu bar.",
     "It's a pill at the top centre of the screen, or a bar (Settings \u203a General)."},
    // A mouse swipes with its wheel, sideways with Shift held.
    {"Swipe sideways on it to change section",
     "Swipe sideways on it, or turn the mouse wheel with Shift held, to change section"},
    {"Your notch becomes an island", "The top of your screen becomes an island"},
    {"Hover the notch", "Hover the island"},
    {"a closed MacBook", "a closed laptop"},
    {"SF Symbols name", "name in Korvid's symbol set"},
    {"beside the notch", "in the island"},
    {"Beside the notch", "In the island"},
    {"System Settings", "the system settings"},
    {"MacBook", "laptop"},
    {"menu bar icon", "tray icon"},
    {"menu bar", "top panel"},
    {"in Finder", "in the file manager"},
    {"Finder", "the file manager"},
    {"\u2318V", "Ctrl+V"},
    {"\u2318", "Ctrl+"},
    {"macOS", "desktop"},
    {"Mac", "computer"},
}};

bool wordBoundary(std::string_view text, std::size_t at, std::size_t length) {
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const bool before = at == 0 || !isLetter(text[at - 1]);
    const bool after = at + length >= text.size() || !isLetter(text[at + length]);
    return before && after;
}

}  // namespace

std::string forLinux(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [from, to] : kWords) {
            if (text.compare(i, from.size(), from) != 0) continue;
            const bool symbol = static_cast<unsigned char>(from.front()) >= 0x80;
            if (!symbol && !wordBoundary(text, i, from.size())) continue;
            out += to;
            i += from.size();
            replaced = true;
            break;
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

}  // namespace SettingsWording
