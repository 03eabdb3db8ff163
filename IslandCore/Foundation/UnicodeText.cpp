#include "IslandCore/Foundation/UnicodeText.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>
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

size_t characterCount(std::string_view utf8) {
    if (utf8.empty()) return 0;
    // A character iterator costs far more to make than to run: one per thread.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!iterator) return codePointCount(utf8);
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return codePointCount(utf8);
    iterator->setText(text, status);
    size_t count = 0;
    if (U_SUCCESS(status))
        for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) ++count;
    utext_close(text);
    return U_SUCCESS(status) ? count : codePointCount(utf8);
}

}  // namespace UnicodeText
