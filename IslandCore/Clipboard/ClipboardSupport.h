#pragma once

// The clipboard history's pure rules: what is never recorded, how a new entry
// enters the list, how the list is searched, how a text is shortened for one
// line, and the content keys.

#include "IslandCore/Clipboard/ClipboardEntry.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ClipboardSupport {

// Clipboard types whose presence marks content as concealed, transient,
// generated or remote: it is never recorded.
const std::set<std::string>& ignoredTypes();
// The transient marker of an outside clipboard manager (one of ignoredTypes).
inline constexpr const char* kClipboardManagerTransientType = "com.github.hluk.copyq.TransientPasteboardType";

// The most one copy may hold to be recorded, in bytes: they bound the work of
// a capture (and of the snapshot a paste puts back), so more than this is
// never read. A file list may be longer than a text (many files); the
// formats other than text, images and file lists are kept to the text's.
inline constexpr std::size_t kMaxTextBytes = 1'000'000;
inline constexpr std::size_t kMaxPNGBytes = 20 * 1024 * 1024;
inline constexpr std::size_t kMaxTIFFBytes = 80 * 1024 * 1024;
inline constexpr std::size_t kMaxFileListBytes = 16 * 1024 * 1024;
// The limit for one format of a snapshot, by its name ("image/png", "text/plain", …).
std::size_t snapshotLimit(std::string_view format);

// Password managers whose copies are not recorded until the user changes the list.
const std::vector<std::string>& defaultExcludedApps();

// True when the content must not be recorded: one of its types is ignored
// (exact comparison), or its source application is excluded (exact comparison;
// an absent source is never excluded).
bool shouldIgnore(const std::vector<std::string>& types, const std::optional<std::string>& sourceBundleID,
                  const std::set<std::string>& excluded);

struct Insertion {
    std::vector<ClipboardEntry> list;
    std::vector<ClipboardEntry> evicted;  // in the order they left; their image files may go
};

// `entry` first; an entry with the same content key leaves (passing its pin on),
// and so does one keyed `sameContent` when that is given (another key known to
// stand for the same content, as an image's sampled key confirmed by its
// bytes); then the oldest unpinned entries leave until at most max(limit, 1)
// unpinned remain. The entries share their texts and file lists with those of `list`.
Insertion inserting(const ClipboardEntry& entry, const std::vector<ClipboardEntry>& list, int64_t limit,
                    std::string_view sameContent = {});

// The entries one of whose texts (the text, the last component of each file
// path) contains the query trimmed of spaces and tabs, ignoring case and
// accents: pinned matches first, then the others, each in list order.
std::vector<ClipboardEntry> search(const std::vector<ClipboardEntry>& list, std::string_view query);

// `text` with case folded and accents removed, as search compares it.
std::string folded(std::string_view text);

// One line of at most `limit` user-perceived characters: every run of white
// space (line breaks included) becomes one space, both ends are trimmed, and a
// longer text keeps its first limit - 1 characters followed by "…".
// A limit below 1 counts as 1. Only the start of a long text is looked at:
// about as much as the line's first characters take.
std::string preview(std::string_view text, int64_t limit);

// 16 lower-case hexadecimal digits: FNV-1a (64 bit, our own starting value)
// over each text's UTF-8 bytes, each text followed by the byte 0x1F.
std::string hash(const std::vector<std::string>& texts);

// "<byte count>-<16 hex digits>": the same hash over the bytes, sampled with a
// stride on buffers of 64 KiB and more, with no separator. Two buffers of
// one size that differ only where the stride steps over share it, so a match
// says only that they may be the same: the images of older histories are
// keyed and named by it, and the service confirms such a match by the bytes.
std::string hashData(std::string_view data);

}  // namespace ClipboardSupport

// The search, keeping each entry's folded texts from one search to the next
// (keyed by id and content key), so typing in a long history folds nothing again.
// The owner of a history keeps one index with it: after each change of the
// list it calls forgetAllBut(), and foldMissing() folds the new entries ahead
// of any search, a slice at a time.
class ClipboardSearchIndex {
public:
    // Indices into `list`, in the order ClipboardSupport::search gives. An entry
    // the index does not hold yet is folded now.
    std::vector<size_t> search(const std::vector<ClipboardEntry>& list, std::string_view query);
    // Forgets every entry that is not in `list`, and each held under another
    // content key than its own there (an edited entry). Folds nothing.
    void forgetAllBut(const std::vector<ClipboardEntry>& list);
    // Folds entries of `list` that the index does not hold, in list order,
    // until at least `byteBudget` bytes of text were folded (one entry at
    // least). Answers whether the index now holds every entry of the list.
    // Successive calls over the same list go on where the last one stopped,
    // so folding a list a slice at a time costs one pass over it.
    bool foldMissing(const std::vector<ClipboardEntry>& list, size_t byteBudget);
    // How many times an entry's texts were folded since the index was made.
    std::int64_t foldCount() const { return foldCount_; }
    // How many entries the index holds.
    size_t size() const { return cache_.size(); }

private:
    struct Folded {
        std::string contentHash;
        std::vector<std::string> texts;
    };
    bool holds(const ClipboardEntry& entry) const;
    Folded folding(const ClipboardEntry& entry);
    const Folded& foldedTexts(const ClipboardEntry& entry);

    std::unordered_map<UUID, Folded> cache_;
    std::int64_t foldCount_ = 0;
    // Where foldMissing() goes on: every entry before it is held, as long as
    // the list is the one it was called with (same size, no forgetAllBut since).
    size_t resumeAt_ = 0;
    size_t resumeListSize_ = 0;
};
