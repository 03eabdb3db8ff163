#include "IslandCore/Clipboard/PasteChordSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PasteChordSupportTests, TerminalsGetTheirOwnChordOrNone) {
    struct Case {
        const char* instance;
        const char* wmClass;
        PasteChord expected;
    };
    const Case cases[] = {
        {"gnome-terminal-server", "Gnome-terminal", PasteChord::controlShiftV},
        {"konsole", "konsole", PasteChord::controlShiftV},
        {"Alacritty", "Alacritty", PasteChord::controlShiftV},
        {"xterm", "XTerm", PasteChord::none},
        {"urxvt", "URxvt", PasteChord::none},
        {"st-256color", "st-256color", PasteChord::none},
        {"Navigator", "firefox", PasteChord::controlV},
        {"gedit", "Gedit", PasteChord::controlV},
        {"", "", PasteChord::controlV},
        {"stterm", "stterm-x", PasteChord::controlV},  // whole names only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wmClass);
        EXPECT_EQ(PasteChordSupport::chord(c.instance, c.wmClass), c.expected);
    }
}

}  // namespace
