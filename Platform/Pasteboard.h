#pragma once

// The general pasteboard: the desktop's clipboard.
//
// Backends: QtPasteboard (QClipboard, Platform/Qt) in the application,
// FakePasteboard in tests. Main thread only.

#include "Platform/PasteboardContents.h"

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // What the clipboard holds now.
    virtual PasteboardContents contents() const = 0;
    // Replaces the clipboard's contents.
    virtual void write(const PasteboardContents& contents) = 0;
};
