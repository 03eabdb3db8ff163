#include "IslandCore/Foundation/UnicodeText.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace {

// ICU's U8_PREV: steps `i` back over one code point of `bytes` (not before
// `start`) and answers it, negative for an ill-formed sequence.
UChar32 previousCodePoint(const uint8_t* bytes, int32_t start, int32_t& i) {
    UChar32 c;
    // The macro casts its argument C-style; the cast sits in ICU's header and
    // no spelling of the argument avoids it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
    U8_PREV(bytes, start, i, c);
#pragma GCC diagnostic pop
    return c;
}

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
        const UChar32 c = previousCodePoint(bytes, 0, previous);
        if (c < 0 || !strip(c)) break;
        end = previous;
    }
    return s.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

}  // namespace

namespace UnicodeText {

std::string lowercased(std::string_view utf8) {
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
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

std::string validUTF8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t length = bytes.size();
    std::string out;
    size_t copied = 0;  // bytes before this offset are in `out`
    for (size_t i = 0; i < length;) {
        const size_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c >= 0) continue;
        if (out.empty()) out.reserve(length + 8);
        out.append(bytes, copied, start - copied);
        out += "\xEF\xBF\xBD";
        copied = i;
    }
    if (copied == 0) return std::string(bytes);
    out.append(bytes, copied, length - copied);
    return out;
}

bool isValidUTF8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t length = bytes.size();
    for (size_t i = 0; i < length;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

size_t codePointCount(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    size_t count = 0;
    for (int32_t i = 0; i < length; ++count) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
    }
    return count;
}

namespace {

// Calls `boundary` with the byte offset after each user-perceived character
// until it answers false. False when the text cannot be walked by characters.
template <typename Boundary>
bool forEachCharacterEnd(std::string_view utf8, Boundary boundary) {
    // A character iterator costs far more to make than to run: one per thread.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!iterator) return false;
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return false;
    iterator->setText(text, status);
    if (U_SUCCESS(status))
        for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next())
            if (!boundary(static_cast<size_t>(at))) break;
    utext_close(text);
    return U_SUCCESS(status);
}

}  // namespace

size_t characterCount(std::string_view utf8) {
    if (utf8.empty()) return 0;
    size_t count = 0;
    if (!forEachCharacterEnd(utf8, [&count](size_t) { return ++count, true; })) return codePointCount(utf8);
    return count;
}

std::string_view prefixCharacters(std::string_view utf8, size_t count) {
    if (count == 0) return utf8.substr(0, 0);
    size_t seen = 0;
    size_t end = utf8.size();
    const bool walked = forEachCharacterEnd(utf8, [&](size_t at) {
        if (++seen < count) return true;
        end = at;
        return false;
    });
    if (!walked) return utf8;
    return utf8.substr(0, std::min(end, utf8.size()));
}

}  // namespace UnicodeText
