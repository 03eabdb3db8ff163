#include "IslandCore/Shelf/ShelfSupport.h"

#include "IslandCore/Foundation/PathSupport.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// Calls `visit(codePoint, start, end)` for every code point; invalid bytes come as U+FFFD.
template <typename Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c < 0) c = 0xFFFD;
        if (!visit(c, static_cast<size_t>(start), static_cast<size_t>(i))) return;
    }
}

bool isWhiteSpace(UChar32 c) { return u_isUWhiteSpace(c) != 0; }

bool isLineBreak(UChar32 c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string_view trimmedWhiteSpace(std::string_view text) {
    size_t first = text.size();
    size_t last = 0;
    forEachCodePoint(text, [&](UChar32 c, size_t start, size_t end) {
        if (!isWhiteSpace(c)) {
            first = std::min(first, start);
            last = end;
        }
        return true;
    });
    if (first >= last) return {};
    return text.substr(first, last - first);
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Byte offsets of the grapheme boundaries of `text` (0 first, size last).
std::vector<size_t> graphemeBoundaries(std::string_view text) {
    std::vector<size_t> bounds{0};
    if (text.empty()) return bounds;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {  // fall back to code points
        forEachCodePoint(text, [&](UChar32, size_t, size_t end) {
            bounds.push_back(end);
            return true;
        });
        return bounds;
    }
    UText ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
    it->setText(&ut, status);
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        bounds.push_back(static_cast<size_t>(b));
    utext_close(&ut);
    return bounds;
}

std::string truncated(std::string_view text, std::int64_t limit) {
    const auto bounds = graphemeBoundaries(text);
    const auto count = static_cast<std::int64_t>(bounds.size()) - 1;
    if (count <= limit) return std::string(text);
    const auto keep = static_cast<size_t>(std::max<std::int64_t>(limit - 1, 0));
    return std::string(text.substr(0, bounds[keep])) + std::string(kEllipsis);
}

}  // namespace

namespace ShelfSupport {

std::optional<URL> linkURL(std::string_view text) {
    const std::string_view trimmed = trimmedWhiteSpace(text);
    if (trimmed.empty()) return std::nullopt;
    bool hasSpace = false;
    forEachCodePoint(trimmed, [&](UChar32 c, size_t, size_t) {
        hasSpace = isWhiteSpace(c);
        return !hasSpace;
    });
    if (hasSpace) return std::nullopt;

    std::string candidate(trimmed);
    if (asciiLower(candidate.substr(0, 4)) == "www.") candidate = "https://" + candidate;
    auto url = URL::parse(candidate);
    if (!url || !url->scheme()) return std::nullopt;
    const std::string scheme = asciiLower(*url->scheme());
    if (scheme != "http" && scheme != "https") return std::nullopt;
    if (!url->host() || url->host()->find('.') == std::string::npos) return std::nullopt;
    return url;
}

bool isBlank(std::string_view text) { return trimmedWhiteSpace(text).empty(); }

std::string dedupeKey(const ShelfItem& item, std::string_view home) {
    switch (item.kind) {
    case ShelfItem::Kind::file:
    case ShelfItem::Kind::image:
        return "file:" + (item.path ? PathSupport::standardized(PathSupport::expandingTilde(*item.path, home))
                                    : item.id.toString());
    case ShelfItem::Kind::text: return "text:" + item.text.value_or("");
    case ShelfItem::Kind::link: return "link:" + item.text.value_or("");
    case ShelfItem::Kind::batch: {
        std::vector<std::string> keys;
        if (item.children)
            for (const auto& child : *item.children) keys.push_back(dedupeKey(child, home));
        std::sort(keys.begin(), keys.end());
        std::string out = "batch:";
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i > 0) out += '|';
            out += keys[i];
        }
        return out;
    }
    }
    return {};
}

Merge adding(const std::vector<ShelfItem>& newItems, const std::vector<ShelfItem>& shelf, std::string_view home) {
    Merge merge;
    std::unordered_set<std::string> newKeys;
    for (const auto& item : newItems)
        if (newKeys.insert(dedupeKey(item, home)).second) merge.items.push_back(item);
    for (const auto& item : shelf) {
        if (newKeys.contains(dedupeKey(item, home)))
            merge.replaced.push_back(item);
        else
            merge.items.push_back(item);
    }
    return merge;
}

Expiry expired(const std::vector<ShelfItem>& items, ShelfExpiry policy, Date now) {
    Expiry out;
    const auto limit = interval(policy);
    if (!limit) {
        out.kept = items;
        return out;
    }
    for (const auto& item : items) {
        if (now.secondsSince(item.addedAt) > *limit)
            out.removed.push_back(item);
        else
            out.kept.push_back(item);
    }
    return out;
}

std::string uniqueFileName(std::string_view proposed, const std::set<std::string>& existing) {
    std::string name(proposed);
    std::replace(name.begin(), name.end(), '/', '-');
    std::replace(name.begin(), name.end(), ':', '-');
    if (name.empty()) name = "Item";
    if (!existing.contains(name)) return name;

    const std::string extension = PathSupport::pathExtension(name);
    const std::string base = PathSupport::deletingPathExtension(name);
    for (std::int64_t n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!extension.empty()) candidate += "." + extension;
        if (!existing.contains(candidate)) return candidate;
    }
}

std::string titleForText(std::string_view text, std::int64_t limit) {
    std::string_view line;
    size_t pieceStart = 0;
    bool found = false;
    forEachCodePoint(text, [&](UChar32 c, size_t start, size_t end) {
        if (!isLineBreak(c)) return true;
        if (start > pieceStart) {
            line = text.substr(pieceStart, start - pieceStart);
            found = true;
            return false;
        }
        pieceStart = end;
        return true;
    });
    if (!found && pieceStart < text.size()) line = text.substr(pieceStart);

    const std::string_view trimmed = trimmedSpacesAndTabs(line);
    if (trimmed.empty()) return "Text";
    return truncated(trimmed, std::max<std::int64_t>(limit, 1));
}

std::string titleForLink(const URL& url) {
    std::string title = url.host().value_or(url.absoluteString());
    for (size_t at = title.find("www."); at != std::string::npos; at = title.find("www.", at)) title.erase(at, 4);
    const std::string path = url.path();
    if (path != "/") title += path;
    return truncated(title, 60);
}

}  // namespace ShelfSupport
