#include "Services/Clipboard/PasteController.h"

#include "Platform/Fake/FakePasteKeystrokes.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/VirtualMainQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PasteFixture {
    VirtualMainQueue queue;
    FakePasteboard pasteboard;
    FakePasteKeystrokes keystrokes;
    PasteController controller{queue, pasteboard, keystrokes};
};

TEST(PasteControllerTests, PostsTheChordForTheFocusedWindowAfterTheDelayOnlyIntoOtherApplications) {
    struct Case {
        const char* name;
        bool trusted;
        std::optional<FocusedWindow> focused;
        std::vector<PasteChord> expected;
    };
    const Case cases[] = {
        {"editor", true, FocusedWindow{false, "gedit", "Gedit"}, {PasteChord::controlV}},
        {"terminal",
         true,
         FocusedWindow{false, "gnome-terminal-server", "Gnome-terminal"},
         {PasteChord::controlShiftV}},
        {"xterm", true, FocusedWindow{false, "xterm", "XTerm"}, {}},
        {"still ours", true, FocusedWindow{true, "Korvid", "Korvid"}, {}},
        {"no focus", true, std::nullopt, {}},
        {"no XTEST", false, FocusedWindow{false, "gedit", "Gedit"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PasteFixture f;
        f.keystrokes.trusted = c.trusted;
        f.keystrokes.focused = c.focused;
        f.controller.paste();
        f.queue.advance(0.17);
        EXPECT_TRUE(f.keystrokes.posted.empty());
        f.queue.advance(0.02);
        EXPECT_EQ(f.keystrokes.posted, c.expected);
    }
}

TEST(PasteControllerTests, PastingPreservingTheClipboardRestoresEveryFormatAndReportsOurChanges) {
    PasteFixture f;
    // In the order the fake offers its formats: the image, then the others as given.
    PasteboardSnapshot previous{
        {{"public.png", {'p'}}, {"text/uri-list", {'f'}}, {"x-special/gnome-copied-files", {'g'}}}};
    f.pasteboard.restore(previous);
    std::vector<PasteController::ChangeCounts> calls;
    std::vector<double> times;
    f.controller.pastePreservingClipboard("typed", [&](const PasteController::ChangeCounts& counts) {
        calls.push_back(counts);
        times.push_back(f.queue.now().secondsSince(Date::fromSecondsSince1970(1767225600.0)));
    });
    ASSERT_EQ(calls.size(), 1u);  // before returning
    EXPECT_EQ(calls[0], (PasteController::ChangeCounts{2, 3}));
    EXPECT_EQ(f.pasteboard.contents().text, "typed");
    f.queue.advance(0.18);
    EXPECT_EQ(f.keystrokes.posted.size(), 1u);
    EXPECT_EQ(calls.size(), 1u);
    f.queue.advance(0.4);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NEAR(times[1], 0.58, 1e-6);  // seconds since 1970 as a double: about 1e-7 apart
    EXPECT_EQ(calls[1], (PasteController::ChangeCounts{4, 5}));
    EXPECT_EQ(f.pasteboard.snapshot(), previous);
}

TEST(PasteControllerTests, AnEmptyClipboardComesBackEmptyAndANewCopyIsNotOverwritten) {
    {
        PasteFixture f;
        std::vector<PasteController::ChangeCounts> calls;
        f.controller.pastePreservingClipboard("x", [&](const auto& counts) { calls.push_back(counts); });
        f.queue.advance(1);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].size(), 1u);
        EXPECT_TRUE(f.pasteboard.contents().isEmpty());
    }
    {
        PasteFixture f;
        PasteboardContents old;
        old.text = "previous";
        f.pasteboard.set(old);
        std::vector<PasteController::ChangeCounts> calls;
        f.controller.pastePreservingClipboard("x", [&](const auto& counts) { calls.push_back(counts); });
        f.queue.advance(0.3);
        PasteboardContents fresh;
        fresh.text = "copied meanwhile";
        f.pasteboard.set(fresh);
        f.queue.advance(1);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[1].empty());
        EXPECT_EQ(f.pasteboard.contents().text, "copied meanwhile");
    }
}

}  // namespace
