#include "IslandCore/Foundation/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace {

// `s` without the code points at either end for which `strip` holds.
template <typename Strip>
std::string_view trimming(std::string_view s, Strip strip) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t length = static_cast<int32_t>(s.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !strip(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, 0, previous, c);
        if (c < 0 || !strip(c)) break;
        end = previous;
    }
    return s.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

}  // namespace

namespace UnicodeText {

std::string lowercased(std::string_view utf8) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    text.toLower(icu::Locale::getRoot());
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string capitalized(std::string_view utf8) {
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    icu::UnicodeString out;
    int32_t start = 0;
    while (start <= text.length()) {
        int32_t end = text.indexOf(u' ', start);
        if (end < 0) end = text.length();
        if (end > start) {
            const int32_t firstEnd = text.moveIndex32(start, 1);
            icu::UnicodeString first(text, start, firstEnd - start);
            icu::UnicodeString rest(text, firstEnd, end - firstEnd);
            out.append(first.toUpper(icu::Locale::getRoot())).append(rest.toLower(icu::Locale::getRoot()));
        }
        if (end == text.length()) break;
        out.append(u' ');
        start = end + 1;
    }
    std::string result;
    out.toUTF8String(result);
    return result;
}

std::string_view trimmingWhitespaceAndNewlines(std::string_view utf8) {
    return trimming(utf8, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

std::string_view trimmingWhitespace(std::string_view utf8) {
    return trimming(utf8, [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; });
}

}  // namespace UnicodeText
