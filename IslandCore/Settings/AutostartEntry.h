#pragma once

// The desktop entry that starts Korvid when the user logs in
// ($XDG_CONFIG_HOME/autostart/korvid.desktop), written and read back.

#include <string>
#include <string_view>

namespace AutostartEntry {

inline constexpr std::string_view fileName = "korvid.desktop";

// An Exec= value that runs `program` with no arguments: quoted where the
// desktop entry rules reserve a character, "%" doubled, and escaped again as
// a string value (so a backslash is written as four).
std::string execValue(std::string_view program);

// The whole file: Type=Application, Name=Korvid and Exec= for `program`.
std::string contents(std::string_view program);

// Whether an autostart entry with these contents starts the program: any
// entry does unless its [Desktop Entry] group says Hidden=true.
bool isEnabled(std::string_view contents);

}  // namespace AutostartEntry
