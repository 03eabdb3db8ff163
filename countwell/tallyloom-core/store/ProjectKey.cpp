#include "countwell/tallyloom-core/store/ProjectKey.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace tallyloom::ProjectKey {

namespace {

std::string_view trimTrailingSeparators(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    return path;
}

// Decodes one UTF-8 code point at `pos`; returns its length, or 0 when the
// bytes there are not valid UTF-8.
size_t decodeUtf8(std::string_view text, size_t pos, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    size_t length;
    char32_t cp;
    if (b0 < 0x80) {
        out = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return length;
}

void encodeUtf8(char32_t cp, std::string& out) {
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

// The C.UTF-8 locale's case tables, independent of the process locale.
locale_t utf8Locale() {
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return locale;
}

} // namespace

std::string lowercase_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    locale_t locale = utf8Locale();
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp;
        size_t length = decodeUtf8(text, pos, cp);
        if (length == 0) {
            out += text[pos++];
            continue;
        }
        pos += length;
        if (cp < 0x80) {
            out += (cp >= 'A' && cp <= 'Z') ? char(cp + 32) : char(cp);
        } else if (cp == 0x130) {
            // Capital I with dot above lowers to i followed by a combining dot.
            out += 'i';
            encodeUtf8(0x307, out);
        } else {
            char32_t lower = locale ? char32_t(towlower_l(wint_t(cp), locale)) : cp;
            encodeUtf8(lower, out);
        }
    }
    return out;
}

std::string project_key(std::string_view path) {
    std::string_view trimmed = trimTrailingSeparators(path);
    const bool windowsForm =
        trimmed.size() >= 2 && (trimmed[1] == ':' || (trimmed[0] == '\\' && trimmed[1] == '\\'));
    if (!windowsForm) return std::string(trimmed);
    std::string slashes(trimmed);
    for (char& c : slashes)
        if (c == '/') c = '\\';
    return lowercase_utf8(slashes);
}

std::string project_name(std::string_view path) {
    std::string_view trimmed = trimTrailingSeparators(path);
    size_t cut = trimmed.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? trimmed : trimmed.substr(cut + 1);
    if (name.empty()) return std::string(path);
    return std::string(name);
}

} // namespace tallyloom::ProjectKey
