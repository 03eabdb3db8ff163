#include "Services/Clipboard/PasteController.h"

#include "IslandCore/Clipboard/ClipboardSupport.h"

#include <memory>

PasteController::PasteController(MainQueue& mainQueue, Pasteboard& pasteboard, PasteKeystrokes& keystrokes)
    : mainQueue_(mainQueue), pasteboard_(pasteboard), keystrokes_(keystrokes) {}

PasteController::~PasteController() { alive_.expire(); }

void PasteController::postKeystroke() {
    if (!keystrokes_.isTrusted()) return;
    const auto window = keystrokes_.focusedWindow();
    if (!window || window->ours) return;
    const PasteChord chord = PasteChordSupport::chord(window->wmClassInstance, window->wmClassClass);
    if (chord == PasteChord::none) return;
    keystrokes_.post(chord);
}

void PasteController::paste() {
    AliveToken::Guard alive = alive_.guard();
    mainQueue_.postAfter(kKeystrokeDelay, [this, alive] {
        if (alive) postKeystroke();
    });
}

void PasteController::pastePreservingClipboard(const std::string& text,
                                               std::function<void(const ChangeCounts&)> ownChanges) {
    auto saved = std::make_shared<PasteboardSnapshot>();
    AliveToken::Guard alive = alive_.guard();
    snapshotRead_ = pasteboard_.read(
        [saved](PasteboardReader& reader) { *saved = reader.snapshot(&ClipboardSupport::snapshotLimit); },
        [this, alive, saved, text, ownChanges = std::move(ownChanges)] {
            if (alive) pasteOver(text, saved, ownChanges);
        });
}

void PasteController::pasteOver(const std::string& text, std::shared_ptr<const PasteboardSnapshot> saved,
                                std::function<void(const ChangeCounts&)> ownChanges) {
    ChangeCounts written{pasteboard_.clear()};
    PasteboardContents contents;
    contents.text = text;
    const std::int64_t ours = pasteboard_.write(contents);
    written.insert(ours);
    if (ownChanges) ownChanges(written);

    AliveToken::Guard alive = alive_.guard();
    mainQueue_.postAfter(kKeystrokeDelay, [this, alive, saved, ours, ownChanges = std::move(ownChanges)] {
        if (!alive) return;
        postKeystroke();
        mainQueue_.postAfter(kRestoreDelay, [this, alive, saved, ours, ownChanges] {
            if (!alive) return;
            ChangeCounts restored;
            if (pasteboard_.changeCount() == ours) {
                restored.insert(pasteboard_.clear());
                if (!saved->isEmpty()) restored.insert(pasteboard_.restore(*saved));
            }
            if (ownChanges) ownChanges(restored);
        });
    });
}
