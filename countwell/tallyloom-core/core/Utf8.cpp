#include "countwell/tallyloom-core/core/Utf8.h"

#include <cwctype>
#include <locale.h>

namespace tallyloom::Utf8 {

namespace {

// Length of the longest prefix at `pos` that could begin a valid sequence
// (at least 1), and whether the whole sequence is valid.
size_t validPrefix(std::string_view text, size_t pos, bool& complete) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    complete = false;
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (b0 < 0x80) {
        complete = true;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    size_t i = 1;
    for (; i < length && pos + i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return i;
    }
    complete = i == length;
    return i;
}

locale_t utf8Locale() {
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return locale;
}

bool isWhiteSpace(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace

size_t decode(std::string_view text, size_t pos, char32_t& out) {
    bool complete;
    const size_t length = validPrefix(text, pos, complete);
    if (!complete) return 0;
    const auto b0 = static_cast<unsigned char>(text[pos]);
    char32_t cp = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    out = cp;
    return length;
}

void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t pos = 0; pos < bytes.size();) {
        bool complete;
        const size_t length = validPrefix(bytes, pos, complete);
        if (complete)
            out.append(bytes.substr(pos, length));
        else
            out += "\xEF\xBF\xBD";
        pos += length;
    }
    return out;
}

std::string lowercase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    locale_t locale = utf8Locale();
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp;
        const size_t length = decode(text, pos, cp);
        if (length == 0) {
            out += text[pos++];
            continue;
        }
        pos += length;
        if (cp < 0x80) {
            out += (cp >= 'A' && cp <= 'Z') ? char(cp + 32) : char(cp);
        } else if (cp == 0x130) {
            // Capital I with dot above lowers to i and a combining dot above.
            out += 'i';
            encode(0x307, out);
        } else {
            encode(locale ? char32_t(towlower_l(wint_t(cp), locale)) : cp, out);
        }
    }
    return out;
}

std::string_view trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        char32_t cp;
        const size_t length = decode(text, begin, cp);
        if (length == 0 || !isWhiteSpace(cp)) break;
        begin += length;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        char32_t cp;
        if (decode(text, start, cp) != end - start || !isWhiteSpace(cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace tallyloom::Utf8
