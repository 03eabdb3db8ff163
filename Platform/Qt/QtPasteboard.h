#pragma once

// The desktop clipboard through QClipboard, and the one conversion between
// Qt's mime data and PasteboardContents that the clipboard and drag and
// drop share:
//   text/uri-list  → urls (read by URIList, as the clipboard history reads it)
//   image/png      → png as given; else image/tiff → png (converted with QImage)
//   text/plain     → text (Qt's, or the bytes of text/plain;charset=utf-8
//                    when that is all that is offered: valid UTF-8 either way)
// Files are written as text/uri-list and x-special/gnome-copied-files.
//
// X11 keeps no change count: this one counts QClipboard::changed for the
// CLIPBOARD selection from its creation on, and each clear or write of its
// own counts exactly once.
//
// On X11 (the xcb platform) another application's offer is read on a
// private connection to the server of Qt's own connection, on a thread of
// its own (X11ClipboardReader, opened at the first call that needs it), never
// through Qt, which would read it on the GUI thread with no bound on its size
// and keeps its list of targets from an owner until Qt's thread has handled
// the next owner's event. read() hands the work a reader of the claim
// standing then: types from the offered names (only the password-manager and
// transient markers are read, for their value, once per claim), the bytes of
// that claim only (once the clipboard has changed, nobody is asked), each
// answer larger than the limit the caller gives refused unread, and every
// wait ended by the next change (but for a transfer under way, heard out
// while its owner keeps sending) or kReadDeadline; an answer that came to
// nothing once the clipboard had changed is told by lostToChange(). Text is
// asked for under the target Qt's clipboard would choose and decoded as it
// would (Latin-1 for STRING and TEXT), then made valid UTF-8 by
// UnicodeText::validUTF8. The result comes back to the GUI thread through
// the event loop.
//
// While Qt holds the clipboard (our own copy) its mime data is read, on the
// GUI thread and at once: nobody else is asked. Off X11 everything is read
// through Qt. offerStamp() is the reader thread's count of owner changes so
// far, and the changes are announced to watchChanges().
//
// The other reading calls (types(), data(), itemCount(), contents(),
// snapshot()) wait on the calling thread for the reader's thread, as long as
// the owner takes: tests and tools only. data() answers from the offer
// types() listed last (before any types() call, the one standing), and none
// once the clipboard has changed since.
//
// No image/png or image/tiff bytes are answered that do not start as their
// format does, and no text/uri-list as fileURL that names no file.
// Create and use on the GUI thread.

#include "Platform/Pasteboard.h"

#include <map>
#include <memory>

class QMimeData;
class QObject;
class X11ClipboardOwner;
class X11ClipboardReader;

class QtPasteboard final : public Pasteboard {
public:
    QtPasteboard();
    ~QtPasteboard() override;
    QtPasteboard(const QtPasteboard&) = delete;
    QtPasteboard& operator=(const QtPasteboard&) = delete;

    PasteboardContents contents() const override;
    std::int64_t write(const PasteboardContents& contents) override;
    std::int64_t changeCount() const override { return changeCount_; }
    std::optional<std::int64_t> itemCount() const override;
    std::vector<std::string> types() const override;
    std::optional<std::vector<std::uint8_t>> data(std::string_view type) const override;
    std::int64_t clear() override;
    PasteboardSnapshot snapshot() const override;
    std::int64_t restore(const PasteboardSnapshot& snapshot) override;
    std::optional<std::vector<std::uint8_t>> pngFromTIFF(const std::vector<std::uint8_t>& tiff) const override;
    Cancellable read(std::function<void(PasteboardReader&)> work, std::function<void()> done) override;
    Cancellable watchChanges(std::function<void()> changed) override;
    std::uint64_t offerStamp() override;

    static PasteboardContents contentsOf(const QMimeData& data);
    // New mime data holding `contents` (file promises are left out); the caller owns it.
    static QMimeData* mimeDataFor(const PasteboardContents& contents);
    // The type identifiers of mime data (see Pasteboard::types).
    static std::vector<std::string> typesOf(const QMimeData& data);

    // What the reader's thread keeps between its jobs: the types of the last
    // claim listed, and the offer the last types() call listed.
    struct ReaderState;

private:
    // Hands `data` (or nothing) to the clipboard as one change of our own.
    std::int64_t replace(QMimeData* data);
    // Tells the watchers of a change, once for changes that come together.
    void announce();
    // The reader of other owners' offers on X11; none elsewhere.
    X11ClipboardReader* reader() const;
    // Runs `work` on the reader's thread and waits for it.
    void onReader(const std::function<void(X11ClipboardOwner&, ReaderState&)>& work) const;
    // Whether reads go to Qt's own mime data rather than another owner.
    bool readsOwn() const;
    // The clipboard holds nothing now: nobody owns it.
    bool isEmptyNow() const;

    using Watchers = std::map<std::int64_t, std::function<void()>>;

    std::unique_ptr<QObject> context_;
    std::shared_ptr<Watchers> watchers_;
    std::int64_t lastWatcherID_ = 0;
    bool announcing_ = false;
    std::shared_ptr<ReaderState> readerState_;
    mutable std::unique_ptr<X11ClipboardReader> reader_;
    mutable bool readerOpened_ = false;
    // What the last types() listed: our own copy (with the reader's count
    // then), or another owner's offer (kept in readerState_).
    struct Listed {
        bool own = false;
        std::uint64_t stamp = 0;
    };
    mutable std::optional<Listed> listed_;
    std::int64_t changeCount_ = 0;
    bool replacing_ = false;
    // Our last change emptied the clipboard: a late notice of that same
    // clearing (the clipboard still empty) is not another change.
    bool clearedLast_ = false;
};
