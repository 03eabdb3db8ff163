#pragma once

// The general pasteboard: the desktop's clipboard (the CLIPBOARD selection on
// X11; the PRIMARY selection is never touched).
//
// Every change of the clipboard's contents, ours or another application's,
// raises the change count by one; clear() and write() answer the count their
// own change produced. Types are named as the clipboard rules name them (see
// PasteboardType); other formats keep their own names.
//
// Reading another application's copy means waiting for that application,
// which may answer slowly, never, or with more than anyone wants. The
// application reads it through read(): the work given there runs where no
// thread of ours waits for it (the backend's own thread on X11), with every
// size it reads bounded, and all its waits end within kReadDeadline. The
// other reading calls (types(), data(), itemCount(), contents(), snapshot())
// answer on the calling thread and may wait as long as the owner takes:
// tests and tools only.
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

// What the work of Pasteboard::read() reads with, on the thread it runs on.
// Every answer is of the offer standing when the read began; once another
// copy has come, nobody is asked and none is answered (an answer under way
// then may still come whole).
class PasteboardReader {
public:
    virtual ~PasteboardReader() = default;
    // See Pasteboard::types() and itemCount().
    virtual std::vector<std::string> types() = 0;
    virtual std::optional<std::int64_t> itemCount() = 0;
    // See Pasteboard::data(); none also when the owner's answer is known to
    // be larger than `maxBytes` (a text's closing NUL aside), which is then
    // not read at all.
    virtual std::optional<std::vector<std::uint8_t>> data(std::string_view type, std::size_t maxBytes) = 0;
    // Every format with its bytes; one larger than `maxBytes(format)` is left
    // out unread. Where concealment markers are offered they are formats too.
    virtual PasteboardSnapshot snapshot(const std::function<std::size_t(std::string_view format)>& maxBytes) = 0;
    // See Pasteboard::contents(); a part larger than its limit is left out unread.
    struct Limits {
        std::size_t text = 0;
        std::size_t urls = 0;
        std::size_t png = 0;
        std::size_t tiff = 0;
    };
    virtual PasteboardContents contents(const Limits& limits) = 0;
    virtual std::optional<std::vector<std::uint8_t>> pngFromTIFF(const std::vector<std::uint8_t>& tiff) = 0;
    // Whether an answer came to nothing while the clipboard had changed since
    // the read began: refused or cut short as another copy came, or never
    // asked for since the offer no longer stood. What was read may then lack
    // a part the offer had. An answer that came whole counts, however the
    // clipboard changed meanwhile.
    virtual bool lostToChange() = 0;
};

class Pasteboard {
public:
    // Every wait of one read() for the clipboard's owner ends within this
    // many seconds of its start.
    static constexpr double kReadDeadline = 5.0;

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
    // Runs `work` with a reader of the offer standing now, then `done` on the
    // main thread, unless the handle was cancelled by then. `work` runs on
    // another thread where reading waits for another application: it must
    // touch nothing but what it owns (hand its result to `done` through a
    // shared value). Here: both at once, on the calling thread, over the
    // calls above (what is larger than a limit is read, then dropped).
    virtual Cancellable read(std::function<void(PasteboardReader&)> work, std::function<void()> done);

    // Identifies the owner's offer: it moves with every new owner, new claim
    // of the clipboard or owner that goes away made before the call. Data
    // read between two equal answers came from one offer: the one a types()
    // call between them listed. Always 0 where the backend cannot tell offers
    // apart; data() then reads whatever the owner of the moment gives. A
    // backend that reads on a thread of its own answers the changes that
    // thread has counted so far (its reads tell a moved offer themselves).
    virtual std::uint64_t offerStamp() { return 0; }
};
