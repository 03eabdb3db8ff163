#pragma once

// The general pasteboard: the desktop's clipboard (the CLIPBOARD selection on
// X11; the PRIMARY selection is never touched).
//
// Every change of the clipboard's contents, ours or another application's,
// raises the change count by one; clear() and write() answer the count their
// own change produced. Types are named as the clipboard rules name them (see
// PasteboardType); other formats keep their own names.
//
// Backends: QtPasteboard (QClipboard, Platform/Qt) in the application,
// FakePasteboard in tests. Main thread only.

#include "Platform/Cancellable.h"
#include "Platform/PasteboardContents.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PasteboardType {
inline constexpr const char* string = "public.utf8-plain-text";  // UTF8_STRING, text/plain
// text/uri-list: listed when offered; data() answers it only when it holds a file:// URL
inline constexpr const char* fileURL = "public.file-url";
inline constexpr const char* png = "public.png";  // image/png
inline constexpr const char* tiff = "public.tiff";  // image/tiff
// Password managers mark what they copy (x-kde-passwordManagerHint "secret").
inline constexpr const char* concealed = "org.nspasteboard.ConcealedType";
}  // namespace PasteboardType

// Every format the clipboard offered with its bytes, as the owner gave them.
struct PasteboardSnapshot {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> formats;
    bool isEmpty() const { return formats.empty(); }
    friend bool operator==(const PasteboardSnapshot&, const PasteboardSnapshot&) = default;
};

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // What the clipboard holds now.
    virtual PasteboardContents contents() const = 0;
    // Replaces the clipboard's contents; answers the new change count.
    virtual std::int64_t write(const PasteboardContents& contents) = 0;

    virtual std::int64_t changeCount() const = 0;
    // How many items the clipboard holds (X11: 0 when it is empty, else 1);
    // none when that cannot be read.
    virtual std::optional<std::int64_t> itemCount() const = 0;
    // The identifiers of what the clipboard's owner offers, without
    // duplicates. They come from the offered names: no content is asked for,
    // apart from the value of a marker that decides whether it is listed (a
    // marker whose value is empty or cannot be read counts as set). Where
    // offers can be told apart (see offerStamp()), the list is that of the
    // claim standing at the call, never one kept from an earlier owner or
    // claim (a backend that owns the clipboard itself lists its own offer
    // until it has been told of the loss), and an owner that does not say
    // what it offers lists nothing. data() reads from the offer listed here
    // until the next call.
    virtual std::vector<std::string> types() const = 0;
    // The bytes of one type (PasteboardType names or a format's own name),
    // asked for on each call. Where offers can be told apart: only of the
    // offer types() listed last (before any types() call, the one standing
    // at this call); once the owner or its claim has changed since
    // (offerStamp() moved), nobody is asked and none is answered. So no owner
    // data() asks offers a concealment marker that list did not show.
    // Elsewhere it reads whatever the owner of the moment gives.
    virtual std::optional<std::vector<std::uint8_t>> data(std::string_view type) const = 0;
    // Empties the clipboard; answers the new change count.
    virtual std::int64_t clear() = 0;

    // Every format with its bytes, fetched now.
    virtual PasteboardSnapshot snapshot() const = 0;
    // Offers exactly the formats of `snapshot`; answers the new change count.
    virtual std::int64_t restore(const PasteboardSnapshot& snapshot) = 0;

    // TIFF bytes converted to PNG; none when they do not decode.
    virtual std::optional<std::vector<std::uint8_t>> pngFromTIFF(const std::vector<std::uint8_t>& tiff) const = 0;

    // Calls `changed` on the main thread soon after changes of the clipboard
    // that the window system announces (X11: XFixes selection events), one
    // call for changes that come together; until the handle is cancelled. An
    // inactive handle where changes are not announced: changeCount() must
    // then be polled.
    virtual Cancellable watchChanges(std::function<void()> changed) {
        (void)changed;
        return {};
    }
    // Identifies the owner's offer: it moves with every new owner, new claim
    // of the clipboard or owner that goes away made before the call. Data
    // read between two equal answers came from one offer: the one a types()
    // call between them listed. Always 0 where the backend cannot tell offers
    // apart; data() then reads whatever the owner of the moment gives.
    virtual std::uint64_t offerStamp() { return 0; }
};
