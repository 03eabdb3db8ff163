#include "IslandCore/Notes/NotesSupport.h"

#include "IslandCore/Foundation/UnicodeText.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr size_t kTitleLimit = 24;

// Byte length of a line break starting at `at` (CR LF counts as one), or 0.
size_t lineBreakLength(std::string_view text, size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\xC2\x85")) return 2;  // U+0085
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) return 3;  // U+2028, U+2029
    return 0;
}

std::string_view firstLineWithText(std::string_view text) {
    size_t start = 0;
    for (size_t at = 0; at <= text.size();) {
        const size_t breakLength = at < text.size() ? lineBreakLength(text, at) : 1;
        if (breakLength == 0) {
            ++at;
            continue;
        }
        const std::string_view line = UnicodeText::trimmingWhitespace(text.substr(start, at - start));
        if (!line.empty()) return line;
        at += breakLength;
        start = at;
    }
    return {};
}

// Bytes of the UTF-8 sequence that `lead` starts; 1 for a byte that starts none.
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xC0 && lead < 0xE0) return 2;
    return 1;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

namespace NotesSupport {

TextPoint pointAtUnits(std::string_view text, TextPoint from, size_t units) {
    TextPoint at = from;
    if (at.byte > text.size()) at = {};
    while (at.units > units && at.byte > 0) {
        size_t start = at.byte - 1;
        while (start > 0 && at.byte - start < 4 && isContinuation(text[start])) --start;
        const size_t length = sequenceLength(static_cast<unsigned char>(text[start]));
        // A stray continuation byte counts as a character of its own.
        if (length != at.byte - start) start = at.byte - 1;
        at.units -= std::min<size_t>(at.units, at.byte - start == 4 ? 2 : 1);
        at.byte = start;
    }
    while (at.units < units && at.byte < text.size()) {
        const size_t length =
            std::min(sequenceLength(static_cast<unsigned char>(text[at.byte])), text.size() - at.byte);
        at.units += length == 4 ? 2 : 1;
        at.byte += length;
    }
    return at;
}

size_t utf16Length(std::string_view text) { return pointAtUnits(text, {}, static_cast<size_t>(-1)).units; }

std::string title(std::string_view text) {
    std::string_view candidate = firstLineWithText(text);
    while (!candidate.empty() && (candidate.front() == '#' || candidate.front() == ' ' || candidate.front() == '-' ||
                                  candidate.front() == '*'))
        candidate.remove_prefix(1);
    candidate = UnicodeText::trimmingWhitespace(candidate);
    if (candidate.empty()) return "Untitled";
    // Counting stops past the limit: a first line may be the whole note.
    if (UnicodeText::characterCount(UnicodeText::prefixCharacters(candidate, kTitleLimit + 1)) > kTitleLimit)
        return std::string(UnicodeText::prefixCharacters(candidate, kTitleLimit - 1)) + std::string(kEllipsis);
    return std::string(candidate);
}

std::string exportFileName(std::string_view text) {
    const std::string shown = title(text);
    std::string name;
    name.reserve(shown.size());
    for (size_t at = 0; at < shown.size();) {
        if (std::string_view(shown).substr(at).starts_with(kEllipsis)) {
            at += kEllipsis.size();
            continue;
        }
        const char c = shown[at++];
        const bool reserved = c == '/' || c == ':' || c == '\\' || c == '?' || c == '%' || c == '*' || c == '|' ||
                              c == '"' || c == '<' || c == '>';
        name += reserved ? '-' : c;
    }
    // A title cut at a blank keeps it before its "…": the name ends at the last word.
    name = std::string(UnicodeText::trimmingWhitespace(name));
    if (name.empty()) name = "Note";
    return name + ".md";
}

}  // namespace NotesSupport
