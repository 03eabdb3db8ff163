#include "IslandCore/Clipboard/PasteChordSupport.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr std::array<std::string_view, 27> kShiftedTerminals{
    "gnome-terminal",
    "gnome-terminal-server",
    "org.gnome.terminal",
    "kgx",
    "org.gnome.console",
    "konsole",
    "org.kde.konsole",
    "xfce4-terminal",
    "mate-terminal",
    "lxterminal",
    "qterminal",
    "terminator",
    "tilix",
    "com.gexperts.tilix",
    "kitty",
    "alacritty",
    "foot",
    "footclient",
    "org.wezfurlong.wezterm",
    "wezterm",
    "terminology",
    "guake",
    "tilda",
    "sakura",
    "deepin-terminal",
    "com.raggesilver.blackbox",
    "ptyxis",
};

constexpr std::array<std::string_view, 9> kChordlessTerminals{
    "xterm", "uxterm", "urxvt", "rxvt", "rxvt-unicode", "st", "st-256color", "aterm", "eterm",
};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

template <size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view instance, std::string_view wmClass) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
        return equalIgnoringCase(name, instance) || equalIgnoringCase(name, wmClass);
    });
}

}  // namespace

namespace PasteChordSupport {

PasteChord chord(std::string_view wmClassInstance, std::string_view wmClassClass) {
    if (listed(kChordlessTerminals, wmClassInstance, wmClassClass)) return PasteChord::none;
    if (listed(kShiftedTerminals, wmClassInstance, wmClassClass)) return PasteChord::controlShiftV;
    return PasteChord::controlV;
}

}  // namespace PasteChordSupport
