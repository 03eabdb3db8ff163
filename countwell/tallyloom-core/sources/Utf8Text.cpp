#include "countwell/tallyloom-core/sources/Utf8Text.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace tallyloom {

namespace Utf8Text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one scalar value at the start of `s`; returns its length, or 0 when
// the bytes there are not a well-formed sequence.
size_t decode(std::string_view s, char32_t& out) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return len;
}

void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the white-space character ending at `end` (0 when none).
size_t trailing_white_space(std::string_view s) {
    for (size_t len = 1; len <= 4 && len <= s.size(); ++len) {
        char32_t cp = 0;
        if (decode(s.substr(s.size() - len), cp) == len) return is_white_space(cp) ? len : 0;
    }
    return 0;
}

}  // namespace

bool is_valid(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t cp = 0;
        const size_t n = decode(bytes, cp);
        if (n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

std::string to_valid(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t cp = 0;
        const size_t n = decode(bytes, cp);
        if (n == 0) {
            encode(kReplacement, out);
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.substr(0, n));
            bytes.remove_prefix(n);
        }
    }
    return out;
}

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

std::string_view trim(std::string_view text) {
    while (!text.empty()) {
        char32_t cp = 0;
        const size_t n = decode(text, cp);
        if (n == 0 || !is_white_space(cp)) break;
        text.remove_prefix(n);
    }
    while (const size_t n = trailing_white_space(text)) text.remove_suffix(n);
    return text;
}

bool is_blank(std::string_view text) { return trim(text).empty(); }

std::string to_lower(std::string_view text) {
    // glibc's C.UTF-8 locale carries the Unicode simple case mappings; the
    // process locale is left alone.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const std::string valid = to_valid(text);
    std::string out;
    out.reserve(valid.size());
    std::string_view rest = valid;
    while (!rest.empty()) {
        char32_t cp = 0;
        const size_t n = decode(rest, cp);
        rest.remove_prefix(n);
        if (cp < 0x80) {
            out += static_cast<char>((cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp);
            continue;
        }
        char32_t lower = cp;
        if (utf8 != static_cast<locale_t>(nullptr)) {
            lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8));
            if (lower == 0 || lower > 0x10FFFF || (lower >= 0xD800 && lower <= 0xDFFF)) lower = cp;
        }
        encode(lower, out);
    }
    return out;
}

}  // namespace Utf8Text

}  // namespace tallyloom
