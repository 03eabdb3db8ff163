#include "IslandCore/Clipboard/ClipboardSupport.h"

#include "IslandCore/Foundation/PathSupport.h"
#include "IslandCore/Foundation/UnicodeText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace {

constexpr uint64_t kHashStart = 0x14650FB0739D0383ULL;
constexpr uint64_t kHashPrime = 0x100000001B3ULL;

inline uint64_t fold(uint64_t h, unsigned char byte) { return (h ^ byte) * kHashPrime; }

std::string hex16(uint64_t h) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = digits[h & 0xF];
    return out;
}

// Every run of White_Space code points becomes one space; both ends are
// dropped. Stops once the line holds `maxBytes` bytes or more: the line is
// then the start of the whole text's line, and `whole` is false.
std::string collapsingWhitespace(std::string_view text, size_t maxBytes, bool& whole) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    std::string out;
    out.reserve(std::min(text.size(), maxBytes + 4));
    bool pendingSpace = false;
    for (int32_t i = 0; i < length;) {
        if (out.size() >= maxBytes) {
            whole = false;
            return out;
        }
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && u_isUWhiteSpace(c)) {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out.push_back(' ');
        pendingSpace = false;
        out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    whole = true;
    return out;
}

// Byte offset after the first `count` user-perceived characters, or npos when
// the text has no more than `count` of them.
size_t offsetAfterCharacters(std::string_view utf8, int64_t count) {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    size_t result = std::string_view::npos;
    if (iterator && U_SUCCESS(status)) {
        iterator->setText(text, status);
        int64_t seen = 0;
        int32_t cut = 0;
        for (int32_t at = iterator->next(); U_SUCCESS(status) && at != icu::BreakIterator::DONE;
             at = iterator->next()) {
            if (seen == count) {
                result = static_cast<size_t>(cut);
                break;
            }
            ++seen;
            cut = at;
        }
    } else {
        // No character iterator: count code points instead.
        const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
        const int32_t length = static_cast<int32_t>(utf8.size());
        int32_t i = 0;
        for (int64_t seen = 0; i < length && seen < count; ++seen) {
            UChar32 c;
            U8_NEXT(bytes, i, length, c);
        }
        if (i < length) result = static_cast<size_t>(i);
    }
    utext_close(text);
    return result;
}

}  // namespace

namespace ClipboardSupport {

std::string preview(std::string_view text, int64_t limit) {
    if (limit < 1) limit = 1;
    // Only the line's first characters count: a long text is collapsed as far
    // as they need, a few bytes per character at first, more while its
    // characters turn out longer.
    for (size_t budget = 4 * static_cast<size_t>(limit) + 64;; budget *= 4) {
        bool whole = false;
        std::string line = collapsingWhitespace(text, budget, whole);
        if (whole) {
            if (static_cast<int64_t>(line.size()) <= limit) return line;  // never more characters than bytes
            // More than `limit` characters exactly when a character starts after the first `limit`.
            if (offsetAfterCharacters(line, limit) == std::string_view::npos) return line;
        } else if (const size_t after = offsetAfterCharacters(line, limit);
                   after == std::string_view::npos || after >= line.size()) {
            // The start holds no more than `limit` whole characters yet: take more of the text.
            continue;
        }
        // A boundary before the end of the start stays one whatever follows it
        // (the rules look at the characters before a boundary and the one
        // after it), so the first characters are those of the whole line.
        line.resize(offsetAfterCharacters(line, limit - 1));
        line += "\u2026";
        return line;
    }
}

std::string hash(const std::vector<std::string>& texts) {
    uint64_t h = kHashStart;
    for (const auto& text : texts) {
        for (unsigned char byte : text) h = fold(h, byte);
        h = fold(h, 0x1F);
    }
    return hex16(h);
}

std::string hashData(std::string_view data) {
    const size_t n = data.size();
    const size_t step = n < 65536 ? 1 : n / 65536;
    uint64_t h = kHashStart;
    for (size_t i = 0; i < n; i += step) h = fold(h, static_cast<unsigned char>(data[i]));
    std::array<char, 24> count{};
    const auto end = std::to_chars(count.data(), count.data() + count.size(), static_cast<unsigned long long>(n)).ptr;
    return std::string(count.data(), end) + "-" + hex16(h);
}

}  // namespace ClipboardSupport

namespace ClipboardSupport {

std::size_t snapshotLimit(std::string_view format) {
    if (format == "image/png") return kMaxPNGBytes;
    if (format == "image/tiff") return kMaxTIFFBytes;
    if (format == "text/uri-list" || format == "x-special/gnome-copied-files") return kMaxFileListBytes;
    return kMaxTextBytes;
}

const std::set<std::string>& ignoredTypes() {
    static const std::set<std::string> types{
        "org.nspasteboard.ConcealedType", "org.nspasteboard.TransientType", "org.nspasteboard.AutoGeneratedType",
        "com.agilebits.onepassword",      "com.typeit4me.clipping",         kClipboardManagerTransientType,
        "Pasteboard generator type",      "com.apple.is-remote-clipboard",
    };
    return types;
}

const std::vector<std::string>& defaultExcludedApps() {
    static const std::vector<std::string> apps{
        "com.apple.keychainaccess",
        "com.apple.Passwords",
        "com.1password.1password",
        "com.agilebits.onepassword7",
        "com.bitwarden.desktop",
        "org.keepassxc.keepassxc",
        // The same kind of application by its desktop-file id on Linux.
        "org.keepassxc.KeePassXC",
        "bitwarden",
        "1password",
        "keepass2",
        "org.gnome.World.Secrets",
        "org.gnome.seahorse.Application",
        "org.kde.kwalletmanager5",
    };
    return apps;
}

bool shouldIgnore(const std::vector<std::string>& types, const std::optional<std::string>& sourceBundleID,
                  const std::set<std::string>& excluded) {
    const auto& ignored = ignoredTypes();
    for (const auto& type : types)
        if (ignored.count(type)) return true;
    return sourceBundleID && excluded.count(*sourceBundleID);
}

Insertion inserting(const ClipboardEntry& entry, const std::vector<ClipboardEntry>& list, int64_t limit,
                    std::string_view sameContent) {
    Insertion out;
    ClipboardEntry first = entry;
    out.list.reserve(list.size() + 1);
    out.list.push_back(first);
    bool replaced = false;
    bool replacedSame = sameContent.empty();
    for (const auto& old : list) {
        const bool same = !replaced && old.contentHash == entry.contentHash;
        const bool alsoSame = !same && !replacedSame && old.contentHash == sameContent;
        if (same || alsoSame) {
            (same ? replaced : replacedSame) = true;
            if (old.isPinned) out.list.front().isPinned = true;
            if (old.imageFile && old.imageFile != entry.imageFile) out.evicted.push_back(old);
            continue;
        }
        out.list.push_back(old);
    }
    const int64_t effective = std::max<int64_t>(limit, 1);
    int64_t unpinned = 0;
    for (const auto& e : out.list)
        if (!e.isPinned) ++unpinned;
    for (size_t i = out.list.size(); unpinned > effective && i-- > 1;) {
        if (out.list[i].isPinned) continue;
        out.evicted.push_back(std::move(out.list[i]));
        out.list.erase(out.list.begin() + static_cast<std::ptrdiff_t>(i));
        --unpinned;
    }
    return out;
}

std::vector<ClipboardEntry> search(const std::vector<ClipboardEntry>& list, std::string_view query) {
    ClipboardSearchIndex index;
    std::vector<ClipboardEntry> out;
    for (size_t i : index.search(list, query)) out.push_back(list[i]);
    return out;
}

std::string folded(std::string_view text) {
    bool ascii = true;
    for (unsigned char c : text)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string out(text);
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    if (U_FAILURE(status)) decomposed = source;
    icu::UnicodeString bare;
    bare.getBuffer(decomposed.length());
    bare.releaseBuffer(0);
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        i += U16_LENGTH(c);
    }
    bare.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    bare.toUTF8String(out);
    return out;
}

}  // namespace ClipboardSupport

std::vector<size_t> ClipboardSearchIndex::search(const std::vector<ClipboardEntry>& list, std::string_view query) {
    const std::string needle = ClipboardSupport::folded(UnicodeText::trimmingWhitespace(query));
    std::vector<size_t> pinned, others;
    for (size_t i = 0; i < list.size(); ++i) {
        bool matches = needle.empty();
        if (!matches)
            for (const auto& text : foldedTexts(list[i]).texts)
                if (text.find(needle) != std::string::npos) {
                    matches = true;
                    break;
                }
        if (matches) (list[i].isPinned ? pinned : others).push_back(i);
    }
    // Forget entries that left the history.
    if (cache_.size() > 2 * list.size() + 16) {
        std::unordered_map<UUID, Folded> kept;
        for (const auto& entry : list)
            if (auto it = cache_.find(entry.id); it != cache_.end()) kept.emplace(entry.id, std::move(it->second));
        cache_ = std::move(kept);
    }
    pinned.insert(pinned.end(), others.begin(), others.end());
    return pinned;
}

void ClipboardSearchIndex::forgetAllBut(const std::vector<ClipboardEntry>& list) {
    resumeAt_ = 0;
    std::unordered_map<UUID, Folded> kept;
    kept.reserve(list.size());
    for (const auto& entry : list)
        if (auto it = cache_.find(entry.id); it != cache_.end() && it->second.contentHash == entry.contentHash)
            kept.emplace(entry.id, std::move(it->second));
    cache_ = std::move(kept);
}

bool ClipboardSearchIndex::foldMissing(const std::vector<ClipboardEntry>& list, size_t byteBudget) {
    if (list.size() != resumeListSize_) resumeAt_ = 0;
    resumeListSize_ = list.size();
    size_t folded = 0;
    for (size_t i = resumeAt_; i < list.size(); ++i) {
        const ClipboardEntry& entry = list[i];
        if (holds(entry)) continue;
        if (folded > 0 && folded >= byteBudget) {
            resumeAt_ = i;
            return false;
        }
        for (const auto& text : foldedTexts(entry).texts) folded += text.size() + 1;
    }
    resumeAt_ = list.size();
    return true;
}

bool ClipboardSearchIndex::holds(const ClipboardEntry& entry) const {
    auto it = cache_.find(entry.id);
    return it != cache_.end() && it->second.contentHash == entry.contentHash;
}

ClipboardSearchIndex::Folded ClipboardSearchIndex::folding(const ClipboardEntry& entry) {
    ++foldCount_;
    Folded folded{entry.contentHash, {}};
    folded.texts.push_back(ClipboardSupport::folded(entry.text ? std::string_view(*entry.text) : std::string_view()));
    if (entry.filePaths)
        for (const auto& path : *entry.filePaths)
            folded.texts.push_back(ClipboardSupport::folded(PathSupport::lastPathComponent(path)));
    return folded;
}

const ClipboardSearchIndex::Folded& ClipboardSearchIndex::foldedTexts(const ClipboardEntry& entry) {
    if (auto it = cache_.find(entry.id); it != cache_.end() && it->second.contentHash == entry.contentHash)
        return it->second;
    return cache_.insert_or_assign(entry.id, folding(entry)).first->second;
}
