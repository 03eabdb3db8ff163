#pragma once

// The desktop clipboard through QClipboard, and the one conversion between
// Qt's mime data and PasteboardContents that the clipboard and drag and
// drop share:
//   text/uri-list  → urls (file URLs re-encoded from their local path)
//   image/png      → png as given; else image/tiff → png (converted with QImage)
//   text/plain     → text (Qt's, or the bytes of text/plain;charset=utf-8
//                    when that is all that is offered: valid UTF-8 either way)
// Files are written as text/uri-list and x-special/gnome-copied-files.
//
// X11 keeps no change count: this one counts QClipboard::changed for the
// CLIPBOARD selection from its creation on, and each clear or write of its
// own counts exactly once. On X11 (the xcb platform, with XFixes) the changes
// are announced to watchChanges(), and offerStamp() follows the selection's
// owner on a private X connection opened at the first call of either.
//
// Types are listed from the offered names alone (only the password-manager
// and transient markers are read, for their value); data() asks the owner
// once per call, and answers no image/png or image/tiff bytes that do not
// start as their format does.
// Create and use on the GUI thread.

#include "Platform/Pasteboard.h"

#include <map>
#include <memory>

class QMimeData;
class QObject;
class X11ClipboardOwner;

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
    X11ClipboardOwner* owner();

    using Watchers = std::map<std::int64_t, std::function<void()>>;

    std::unique_ptr<QObject> context_;
    std::shared_ptr<Watchers> watchers_;
    std::int64_t lastWatcherID_ = 0;
    bool announcing_ = false;
    std::unique_ptr<X11ClipboardOwner> owner_;
    bool ownerOpened_ = false;
    std::int64_t changeCount_ = 0;
    bool replacing_ = false;
    // Our last change emptied the clipboard: a late notice of that same
    // clearing (the clipboard still empty) is not another change.
    bool clearedLast_ = false;
};
