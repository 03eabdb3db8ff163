#pragma once

// Pasting into the application the user works in, by posting the paste
// keystroke once the island has handed the keyboard back.
//
//   paste()                       the keystroke, 0.18 s from now
//   pastePreservingClipboard()    takes a snapshot of the clipboard (through
//                                 Pasteboard::read(), each format within
//                                 ClipboardSupport::snapshotLimit: a larger
//                                 one is not read and not given back; a
//                                 password manager's copy keeps its marker),
//                                 then puts a text on the clipboard for the
//                                 keystroke and gives the snapshot back 0.4 s
//                                 after it; `ownChanges` hears the change
//                                 counts of both writes (as they are made,
//                                 and after the restore) so the caller can
//                                 tell them from the user's copies. A newer
//                                 call made while an older one still takes
//                                 its snapshot drops the older one.
//
// The keystroke goes only into a window of another application (still one of
// ours at that moment: nothing), and only where keystrokes can be posted at
// all. A restore is skipped when the clipboard changed after our write: the
// user copied something new, which wins (the handler then hears no counts).

#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/MainQueue.h"
#include "Platform/Pasteboard.h"
#include "Platform/PasteKeystrokes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

class PasteController {
public:
    using ChangeCounts = std::set<std::int64_t>;

    static constexpr double kKeystrokeDelay = 0.18;
    static constexpr double kRestoreDelay = 0.4;

    PasteController(MainQueue& mainQueue, Pasteboard& pasteboard, PasteKeystrokes& keystrokes);
    ~PasteController();
    PasteController(const PasteController&) = delete;
    PasteController& operator=(const PasteController&) = delete;

    void paste();
    void pastePreservingClipboard(const std::string& text, std::function<void(const ChangeCounts&)> ownChanges);

private:
    void postKeystroke();
    // Writes `text` for the keystroke and restores `saved` after it.
    void pasteOver(const std::string& text, std::shared_ptr<const PasteboardSnapshot> saved,
                   std::function<void(const ChangeCounts&)> ownChanges);

    MainQueue& mainQueue_;
    Pasteboard& pasteboard_;
    PasteKeystrokes& keystrokes_;
    Cancellable snapshotRead_;
    // Delayed work checks this, so nothing runs once the controller is gone.
    AliveToken alive_;
};
