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
// On X11 (the xcb platform) another application's offer is read on a private
// connection to the server of Qt's own connection (X11ClipboardOwner, opened
// at the first call that needs it), not through Qt, whose list of targets is
// kept from an owner until Qt's thread has handled the next owner's event.
// types() lists the offer of the claim standing at the call, from the
// offered names (only the password-manager and transient markers are read,
// for their value, once per claim), and data() asks for the bytes of the
// claim types() listed only: once the clipboard has changed since, it asks
// nobody and answers none. Text is asked for under the target Qt's clipboard
// would choose and decoded as it would (Latin-1 for STRING and TEXT), then
// made valid UTF-8 by UnicodeText::validUTF8. While Qt holds the clipboard
// (our own copy) its mime data is read, by data() only while no change has
// come since types(); off X11 everything is read through Qt. offerStamp() is
// the watch's count of owner changes, and the changes are announced to
// watchChanges().
//
// data() asks the owner once per call and answers no image/png or
// image/tiff bytes that do not start as their format does, and no
// text/uri-list that names no file. contents() and snapshot() (what a user
// adds to the shelf, and puts back after a paste) read through Qt.
// Create and use on the GUI thread.

#include "Platform/Linux/X11ClipboardOwner.h"
#include "Platform/Pasteboard.h"

#include <map>
#include <memory>

class QMimeData;
class QObject;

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
    Cancellable watchChanges(std::function<void()> changed) override;
    std::uint64_t offerStamp() override;

    static PasteboardContents contentsOf(const QMimeData& data);
    // New mime data holding `contents` (file promises are left out); the caller owns it.
    static QMimeData* mimeDataFor(const PasteboardContents& contents);
    // The type identifiers of mime data (see Pasteboard::types).
    static std::vector<std::string> typesOf(const QMimeData& data);

private:
    // Hands `data` (or nothing) to the clipboard as one change of our own.
    std::int64_t replace(QMimeData* data);
    // Tells the watchers of a change, once for changes that come together.
    void announce();
    // The selection watch on X11; none elsewhere.
    X11ClipboardOwner* owner() const;
    // Which offer a read goes to: our own (Qt's mime data) or another owner's.
    struct Listed {
        bool own = false;
        X11ClipboardOwner::Offer offer;
    };
    static Listed listNow(X11ClipboardOwner& watch);
    // The clipboard holds nothing now (no owner, or an owner listing nothing).
    bool isEmptyNow() const;

    using Watchers = std::map<std::int64_t, std::function<void()>>;

    std::unique_ptr<QObject> context_;
    std::shared_ptr<Watchers> watchers_;
    std::int64_t lastWatcherID_ = 0;
    bool announcing_ = false;
    mutable std::unique_ptr<X11ClipboardOwner> owner_;
    mutable bool ownerOpened_ = false;
    // The offer the last types() listed (X11): data() reads from it alone.
    mutable std::optional<Listed> listed_;
    // The types of another owner's offer, by the watch's count.
    mutable std::pair<std::uint64_t, std::optional<std::vector<std::string>>> offeredTypes_;
    std::int64_t changeCount_ = 0;
    bool replacing_ = false;
    // Our last change emptied the clipboard: a late notice of that same
    // clearing (the clipboard still empty) is not another change.
    bool clearedLast_ = false;
};
