#pragma once

// The text rules of the notes: a note's display title, the file name
// proposed when it is exported, and the places in a note's UTF-8 text that
// an editor names by UTF-16 positions.

#include <cstddef>
#include <string>
#include <string_view>

namespace NotesSupport {

// A place in a UTF-8 text counted both ways: its byte offset, and the
// number of UTF-16 code units before it (how text editors count).
struct TextPoint {
    std::size_t byte = 0;
    std::size_t units = 0;
    friend bool operator==(const TextPoint&, const TextPoint&) = default;
};

// The place `units` UTF-16 code units into `text`, found by walking from
// `from` (a place in the same text), so the cost follows the distance between
// the two, not the text's length. Past the end: the end. A count that falls
// between the two units of one character lands after that character.
TextPoint pointAtUnits(std::string_view text, TextPoint from, std::size_t units);

// The UTF-16 code units of UTF-8 `text`.
std::size_t utf16Length(std::string_view text);

// The first line with text, without leading "#", "-", "*" and spaces and
// trimmed; "Untitled" when that leaves nothing; cut to 23 characters and "…"
// when longer than 24 user-perceived characters.
std::string title(std::string_view text);

// The title without "…" and the blanks before it, each of / : \ ? % * | " < >
// replaced by "-", "Note" when empty, and ".md" appended.
std::string exportFileName(std::string_view text);

}  // namespace NotesSupport
