#pragma once

// The text rules of the notes: a note's display title and the file name
// proposed when it is exported.

#include <string>
#include <string_view>

namespace NotesSupport {

// The first line with text, without leading "#", "-", "*" and spaces and
// trimmed; "Untitled" when that leaves nothing; cut to 23 characters and "…"
// when longer than 24 user-perceived characters.
std::string title(std::string_view text);

// The title without "…", each of / : \ ? % * | " < > replaced by "-",
// "Note" when empty, and ".md" appended.
std::string exportFileName(std::string_view text);

}  // namespace NotesSupport
