#pragma once

// An installed application as its desktop entry describes it
// (applications/<id>.desktop): the fields of the [Desktop Entry] group that
// Korvid shows or matches windows against.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct DesktopEntry {
    std::string id;  // the file name without ".desktop", e.g. "org.videolan.VLC"
    std::filesystem::path path;  // where the entry was found
    std::string name;  // Name= (the untranslated one)
    std::string icon;  // Icon=: a theme icon name or an absolute path
    std::string exec;  // Exec=, field codes kept
    std::string startupWMClass;  // StartupWMClass=

    // Reads the [Desktop Entry] group of an entry's text. Keys with a locale
    // ("Name[de]") and other groups are ignored; the first occurrence of a
    // key wins; the escapes \s \n \t \r \\ are undone; the values are made
    // valid UTF-8 (UnicodeText::validUTF8). None when the text has
    // no [Desktop Entry] group. `id` and `path` are left empty.
    static std::optional<DesktopEntry> parse(std::string_view text);

    // Whether `id` can name an entry file: not empty, no "/" and no NUL (an
    // id never leaves the applications folder), at most 240 bytes.
    static bool isValidID(std::string_view id);

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};
