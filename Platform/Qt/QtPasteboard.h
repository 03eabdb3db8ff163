#pragma once

// The desktop clipboard through QClipboard, and the one conversion between
// Qt's mime data and PasteboardContents that the clipboard and drag and
// drop share:
//   text/uri-list  → urls (file URLs re-encoded from their local path)
//   image/png      → png as given; else image/tiff → png (converted with QImage)
//   text/plain     → text
// Create and use on the GUI thread.

#include "Platform/Pasteboard.h"

class QMimeData;

class QtPasteboard final : public Pasteboard {
public:
    PasteboardContents contents() const override;
    void write(const PasteboardContents& contents) override;

    static PasteboardContents contentsOf(const QMimeData& data);
    // New mime data holding `contents` (file promises are left out); the caller owns it.
    static QMimeData* mimeDataFor(const PasteboardContents& contents);
};
