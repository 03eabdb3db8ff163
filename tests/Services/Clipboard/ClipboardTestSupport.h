#pragma once

// The clipboard service over a fake clipboard, fake keystrokes and session
// events, the virtual clock and a temporary support folder (borrowed from the
// shelf's fixture, whose service takes "Add to Shelf").

#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "Services/Clipboard/ClipboardService.h"
#include "Services/Clipboard/PasteController.h"
#include "Platform/Fake/FakePasteKeystrokes.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeSessionEvents.h"
#include "tests/Services/Shelf/ShelfTestSupport.h"
#include "tests/Support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ClipboardTesting {

using ShelfTesting::TempFolder;

struct ClipboardFixture {
    ClipboardFixture() { makeService(); }

    void makeService() {
        service.reset();
        ClipboardService::Backends backends{shelf.queue,
                                            shelf.settings,
                                            pasteboard,
                                            session,
                                            paste,
                                            [this] { return pasteAllowed; },
                                            [this] { return frontmost; },
                                            shelf.support.path()};
        backends.shelf = &shelf.service();
        backends.loadInBackground = loadInBackground;
        backends.saveInBackground = saveInBackground;
        backends.historyChunkRead = historyChunkRead;
        backends.historyEncoding = historyEncoding;
        backends.heldImageBytes = heldImageBytes;
        service = std::make_unique<ClipboardService>(backends);
    }

    // Another application copies `contents`; the next poll runs.
    void copied(PasteboardContents contents, std::optional<std::string> source = "org.gnome.TextEditor",
                std::vector<std::string> extraTypes = {},
                std::optional<std::vector<std::uint8_t>> tiff = std::nullopt) {
        frontmost = std::move(source);
        pasteboard.set(std::move(contents), std::move(extraTypes), std::move(tiff));
        shelf.queue.advance(ClipboardService::kPollInterval);
    }
    void copiedText(const std::string& text, std::optional<std::string> source = "org.gnome.TextEditor") {
        PasteboardContents contents;
        contents.text = text;
        copied(std::move(contents), std::move(source));
    }

    const std::vector<ClipboardEntry>& entries() const { return service->entries().value(); }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : entries()) out.push_back(e.text.value_or(e.imageFile.value_or("files")));
        return out;
    }
    bool quiet(std::int64_t count) const {
        const auto& q = service->quietChangeCounts();
        return std::find(q.begin(), q.end(), count) != q.end();
    }

    ShelfTesting::ShelfFixture shelf;
    FakePasteboard pasteboard;
    FakeSessionEvents session;
    FakePasteKeystrokes keystrokes;
    PasteController paste{shelf.queue, pasteboard, keystrokes};
    bool pasteAllowed = true;
    std::optional<std::string> frontmost;
    // Given to the next makeService().
    bool loadInBackground = false;
    bool saveInBackground = false;
    std::function<void(std::size_t)> historyChunkRead;
    std::function<void(const std::vector<ClipboardEntry>&)> historyEncoding;
    std::size_t heldImageBytes = ClipboardService::kHeldImageBytes;
    std::unique_ptr<ClipboardService> service;
};

inline std::vector<std::uint8_t> bytes(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A copy of the image `png`, with a text beside it when given.
inline PasteboardContents pngContents(const std::string& png, std::optional<std::string> text = std::nullopt) {
    PasteboardContents c;
    c.png = bytes(png);
    c.text = std::move(text);
    return c;
}

// The name of the image file `png` is kept in.
inline std::string pngName(const std::string& png) { return ClipboardService::imageKey(png) + ".png"; }

// The whole of a file (the shelf's TempFolder, named here, has no reader).
inline std::string readText(const std::filesystem::path& path) { return ::TempFolder::read(path); }

}  // namespace ClipboardTesting
