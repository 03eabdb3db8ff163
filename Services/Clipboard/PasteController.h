#pragma once

// Pasting into the application the user works in, by posting the paste
// keystroke once the island has handed the keyboard back.
//
//   paste()                       the keystroke, 0.18 s from now
//   pastePreservingClipboard()    puts a text on the clipboard for the
//                                 keystroke and gives the clipboard back 0.4 s
//                                 after it; `ownChanges` hears the change
//                                 counts of both writes (at once, and after
//                                 the restore) so the caller can tell them
//                                 from the user's copies.
//
// The keystroke goes only into a window of another application (still one of
// ours at that moment: nothing), and only where keystrokes can be posted at
// all. A restore is skipped when the clipboard changed after our write: the
// user copied something new, which wins (the handler then hears no counts).

#include "Platform/AliveToken.h"
#include "Platform/MainQueue.h"
#include "Platform/Pasteboard.h"
#include "Platform/PasteKeystrokes.h"

#include <cstdint>
#include <functional>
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

    MainQueue& mainQueue_;
    Pasteboard& pasteboard_;
    PasteKeystrokes& keystrokes_;
    // Delayed work checks this, so nothing runs once the controller is gone.
    AliveToken alive_;
};
