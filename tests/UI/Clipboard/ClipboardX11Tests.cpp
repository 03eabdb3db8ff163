// The clipboard history, direct paste and the copy toast against a real X
// server: a private Xvfb with openbox, the history and a text field as
// programs of their own (korvid-clipboard-x11-helper), xclip and xdotool as
// the other applications. Outside CI a missing tool skips the test; in CI
// (CI=true) it fails with the reason.

#include "tests/Support/Eventually.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Environment = std::map<std::string, std::optional<std::string>>;

const fs::path kHelper = fs::path(TestPaths::bin()) / "korvid-clipboard-x11-helper";
const fs::path kOwner = fs::path(TestPaths::bin()) / "korvid-selection-owner";

// A PNG's signature, then `size` bytes in all that differ from place to place
// and from `seed` to seed: a piece missing, repeated, out of place or of
// another image shows.
std::string pngOf(std::size_t size, std::uint32_t seed) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.resize(size);
    for (std::size_t i = 8; i < size; ++i)
        bytes[i] = static_cast<char>(((i / 4) * 2654435761u + seed * 40503u) >> (8 * (i % 4)));
    return bytes;
}

// How an owner paces a large image as xclip does: pieces of 1,048,575 bytes,
// the next one sent when any property of the requestor window is deleted.
const std::vector<std::string> kPacedAsXclip{"--pace-any-delete", "--piece", "1048575"};

class ClipboardX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"openbox", "xdotool", "xclip"})
            REQUIRE_COMPONENT(TestComponents::findProgram(tool),
                              std::string(tool) + " is not installed (scripts/setup installs it)");
        desktop_ = std::make_unique<OpenboxDesktop>();
        REQUIRE_COMPONENT(desktop_->ready(), "no private X desktop: " + desktop_->failure());
        environment_ = {
            {"DISPLAY", desktop_->display()}, {"QT_QPA_PLATFORM", "xcb"}, {"HOME", desktop_->home().string()}};
    }

    std::unique_ptr<TestProcess> helper(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), kHelper.string());
        auto process = std::make_unique<TestProcess>(std::move(arguments), environment_);
        return process;
    }
    // The first line starting with `prefix`, read now or kept from an earlier
    // wait: the helpers print entries and answers in whatever order their
    // main loop reaches them, so a line one wait skips may be the one the
    // next wait is for.
    std::optional<std::string> waitFor(TestProcess& process, const std::string& prefix,
                                       TestProcess::Clock::duration limit = 20s) {
        auto& kept = unread_[&process];
        for (auto line = kept.begin(); line != kept.end(); ++line) {
            if (line->rfind(prefix, 0) != 0) continue;
            std::string found = *line;
            kept.erase(line);
            return found;
        }
        const auto end = TestProcess::Clock::now() + limit;
        while (TestProcess::Clock::now() < end) {
            auto line = process.readLine(end - TestProcess::Clock::now());
            if (!line) return std::nullopt;
            if (line->rfind(prefix, 0) == 0) return line;
            kept.push_back(std::move(*line));
        }
        return std::nullopt;
    }
    std::optional<std::int64_t> count(TestProcess& history) {
        history.write("count\n");
        auto line = waitFor(history, "count ");
        if (!line) return std::nullopt;
        return std::stoll(line->substr(6));
    }

    // `printf <text> | xclip -selection clipboard`: xclip stays as the owner.
    std::unique_ptr<TestProcess> xclipOwning(const std::string& text) {
        auto owner = std::make_unique<TestProcess>(
            std::vector<std::string>{"xclip", "-selection", "clipboard", "-quiet"}, environment_);
        owner->write(text);
        owner->closeInput();
        return owner;
    }
    // The scripted owner (korvid-selection-owner) with these arguments, once it owns the clipboard.
    std::unique_ptr<TestProcess> owning(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), kOwner.string());
        auto owner = std::make_unique<TestProcess>(std::move(arguments), environment_);
        const auto ready = waitFor(*owner, "ready");
        EXPECT_TRUE(ready) << "the scripted owner did not take the clipboard";
        return owner;
    }
    // Every request the owner received, in order, once it has ended; with
    // "successor request " those its second window received.
    std::vector<std::string> requestsOf(std::unique_ptr<TestProcess> owner, const std::string& prefix = "request ") {
        owner->closeInput();
        std::vector<std::string> requests;
        const auto take = [&](const std::string& line) {
            if (line.rfind(prefix, 0) == 0) requests.push_back(line.substr(prefix.size()));
        };
        for (const auto& line : unread_[owner.get()]) take(line);
        for (const auto& line : owner->readAll(20s)) take(line);
        unread_.erase(owner.get());
        return requests;
    }
    // How many bytes of its values the scripted owner sent, once it has ended.
    std::optional<std::size_t> sentBy(std::unique_ptr<TestProcess> owner) {
        owner->closeInput();
        std::optional<std::size_t> sent;
        const auto take = [&](const std::string& line) {
            if (line.rfind("sent ", 0) == 0) sent = std::stoull(line.substr(5));
        };
        for (const auto& line : unread_[owner.get()]) take(line);
        for (const auto& line : owner->readAll(60s)) take(line);
        unread_.erase(owner.get());
        return sent;
    }
    // The helper's main thread answers while the copy is read.
    bool answersAtOnce(TestProcess& history) {
        history.write("ping\n");
        return waitFor(history, "pong").has_value();
    }
    // The history's entries as the helper lists them ("<kind> <text>").
    std::vector<std::string> listed(TestProcess& history) {
        history.write("list\n");
        std::vector<std::string> out;
        while (auto line = waitFor(history, "e")) {
            if (*line == "end") break;
            if (line->rfind("entry ", 0) == 0) out.push_back(line->substr(6));
        }
        return out;
    }
    std::optional<RunResult> clipboardText() {
        return runProgram({"xclip", "-selection", "clipboard", "-o"}, environment_, 10s);
    }
    // What another program (xclip) pastes of the clipboard as `target`, byte
    // for byte; none when its paste is not answered within a minute.
    std::optional<std::string> pasted(const std::string& target) {
        const auto file = files_ / "pasted";
        const auto paste =
            runProgram({"sh", "-c", "exec xclip -o -selection clipboard -t \"$0\" > \"$1\"", target, file.string()},
                       environment_, 60s);
        if (!paste || paste->status != 0) return std::nullopt;
        return TempFolder::read(file);
    }

    // Whether the history comes to hold `text` as its newest entry.
    bool recordsFirst(TestProcess& history, const std::string& text) {
        while (const auto line = waitFor(history, "entries "))
            if (line->ends_with(" " + text)) return true;
        return false;
    }
    // Whether the history comes to hold an image of `size` bytes as its newest entry.
    bool recordsImageFirst(TestProcess& history, std::size_t size) {
        while (const auto line = waitFor(history, "entries ")) {
            // An image's entry has no text.
            if (!line->ends_with(" ")) continue;
            const auto now = listed(history);
            if (!now.empty() && now.front() == "image " + std::to_string(size)) return true;
        }
        return false;
    }
    // "@<file>" holding `bytes`, for the scripted owner.
    std::string offered(const std::string& name, const std::string& bytes) {
        TempFolder::write(files_ / name, bytes);
        return "@" + (files_ / name).string();
    }
    // The image files the history keeps, each as the bytes it holds.
    std::vector<std::string> storedImages() {
        std::vector<std::string> images;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(support_.path() / "Clipboard", error)) {
            // In one read: images of many megabytes byte by byte take seconds under the sanitizers.
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes(fs::file_size(entry.path(), error), '\0');
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            images.push_back(std::move(bytes));
        }
        return images;
    }
    // Which of `offered` each stored image is ("?" for one that is none of them).
    std::vector<std::string> storedImagesAmong(const std::map<std::string, std::string>& offered) {
        std::vector<std::string> found;
        for (const auto& image : storedImages()) {
            std::string name = "? (" + std::to_string(image.size()) + " bytes)";
            for (const auto& [each, bytes] : offered)
                if (image == bytes) name = each;
            found.push_back(name);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::unique_ptr<OpenboxDesktop> desktop_;
    Environment environment_;
    std::map<const TestProcess*, std::deque<std::string>> unread_;
    TempFolder support_{"clipboard-x11"};
    TempFolder files_{"clipboard-x11-offered"};
};

TEST_F(ClipboardX11Test, RecordsAnotherApplicationsCopyButNotASecretAndClearsAtLock) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    const auto before = count(*history);
    ASSERT_TRUE(before);

    auto xclip = xclipOwning("hello");
    EXPECT_TRUE(eventually([&] { return count(*history).value_or(0) == *before + 1; }, 20s));
    const auto recorded = waitFor(*history, "entries 1 ");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(*recorded, "entries 1 hello");
    // Written a second after the change.
    EXPECT_TRUE(eventually(
        [&] {
            std::ifstream in(support_.path() / "clipboard.json");
            const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return json.find("\"hello\"") != std::string::npos;
        },
        20s));

    // Text offered only as UTF-8 plain text is recorded too.
    auto utf8Only = std::make_unique<TestProcess>(
        std::vector<std::string>{"xclip", "-selection", "clipboard", "-quiet", "-t", "text/plain;charset=utf-8"},
        environment_);
    utf8Only->write("caf\xC3\xA9 only");
    utf8Only->closeInput();
    const auto utf8 = waitFor(*history, "entries 2 ");
    ASSERT_TRUE(utf8);
    EXPECT_EQ(*utf8, "entries 2 caf\xC3\xA9 only");

    // A password manager's copy is seen (the count moves) but not recorded.
    auto secret = helper({"hint", "hunter2"});
    ASSERT_TRUE(waitFor(*secret, "ready"));
    EXPECT_TRUE(eventually([&] { return count(*history).value_or(0) >= *before + 3; }, 20s));
    auto after = xclipOwning("after");
    const auto next = waitFor(*history, "entries 3 ");
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, "entries 3 after");

    // The lock empties the clipboard: nobody owns it any more.
    history->write("lock\n");
    ASSERT_TRUE(waitFor(*history, "locked"));
    EXPECT_TRUE(eventually(
        [&] {
            auto read = clipboardText();
            return read && read->status != 0;
        },
        20s));
}

TEST_F(ClipboardX11Test, OwnersAreAskedOnlyForWhatDecidesACopyAndOnceForWhatIsKept) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    struct Case {
        const char* what;
        const char* front;
        std::vector<std::string> offer;
        std::vector<std::string> requests;
        const char* recorded;  // none: nothing is
    };
    const std::vector<Case> cases{
        {"a password manager's secret",
         "-",
         {"UTF8_STRING", "hunter2", "x-kde-passwordManagerHint", "secret"},
         {"TARGETS", "x-kde-passwordManagerHint"},
         nullptr},
        {"an excluded application's copy",
         "org.keepassxc.KeePassXC",
         {"UTF8_STRING", "from the vault"},
         {"TARGETS"},
         nullptr},
        {"a transient copy",
         "-",
         {"UTF8_STRING", "generated", "org.nspasteboard.TransientType", "1"},
         {"TARGETS"},
         nullptr},
        {"a clipboard manager's hidden copy",
         "-",
         {"UTF8_STRING", "hidden", "application/x-copyq-hidden", "1"},
         {"TARGETS", "application/x-copyq-hidden"},
         nullptr},
        {"text", "-", {"UTF8_STRING", "plain words"}, {"TARGETS", "UTF8_STRING"}, "plain words"},
        {"text only as UTF-8 plain text",
         "-",
         {"text/plain;charset=utf-8", "caf\xC3\xA9"},
         {"TARGETS", "text/plain;charset=utf-8"},
         "caf\xC3\xA9"},
        {"text only as STRING", "-", {"STRING", "latin"}, {"TARGETS", "STRING"}, "latin"},
        {"a web image with its address",
         "-",
         {"image/png", "\x89PNG\r\n\x1a\nIHDR", "UTF8_STRING", "https://example.com/a.png"},
         {"TARGETS", "UTF8_STRING", "image/png"},
         ""},
    };
    int entries = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        history->write(std::string("front ") + c.front + "\n");
        ASSERT_TRUE(waitFor(*history, "front"));
        auto owner = owning(c.offer);
        // The capture has begun: the source it reads is the one set above.
        ASSERT_TRUE(waitFor(*owner, "request TARGETS"));
        unread_[owner.get()].push_front("request TARGETS");
        history->write("front -\n");
        ASSERT_TRUE(waitFor(*history, "front"));
        if (c.recorded) {
            const auto line = waitFor(*history, "entries " + std::to_string(++entries) + " ");
            ASSERT_TRUE(line);
            EXPECT_EQ(*line, "entries " + std::to_string(entries) + " " + c.recorded);
        } else {
            // The next copy is recorded only after this one was judged.
            const std::string marker = std::string("after ") + c.what;
            auto next = owning({"UTF8_STRING", marker});
            const auto line = waitFor(*history, "entries " + std::to_string(++entries) + " ");
            ASSERT_TRUE(line);
            EXPECT_EQ(*line, "entries " + std::to_string(entries) + " " + marker);
        }
        EXPECT_EQ(requestsOf(std::move(owner)), c.requests);
    }
}

TEST_F(ClipboardX11Test, AnotherApplicationsBytesBecomeTextFilesOrLinksByTheTargetTheyCameAs) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    // Firefox's form of a link: UTF-16, the address, a line break, the title.
    const fs::path mozURL = support_.path() / "moz-url";
    {
        std::ofstream out(mozURL, std::ios::binary);
        for (char c : std::string("file:///tmp/from%20moz\nA title")) out << c << '\0';
    }
    const struct {
        const char* what;
        std::vector<std::string> offer;
        std::vector<std::string> requests;
        const char* listed;
    } cases[] = {
        {"Latin-1 text as STRING", {"STRING", "caf\xE9"}, {"TARGETS", "STRING"}, "text caf\xC3\xA9"},
        {"files as text/uri-list",
         {"text/uri-list", "# copied\r\nfile:///tmp/a%20b.txt\r\nfile:///tmp/c d\r\n"},
         {"TARGETS", "text/uri-list"},
         "files /tmp/a b.txt|/tmp/c d"},
        {"a file as text/x-moz-url",
         {"text/x-moz-url", "@" + mozURL.string()},
         {"TARGETS", "text/x-moz-url"},
         "files /tmp/from moz"},
        // Read once for files and once more as text.
        {"a link as text/uri-list alone",
         {"text/uri-list", "https://example.com/x\r\n"},
         {"TARGETS", "text/uri-list", "text/uri-list"},
         "link https://example.com/x"},
        {"UTF-8 text that is not all UTF-8",
         {"UTF8_STRING", "ok \xE2\x9C"},
         {"TARGETS", "UTF8_STRING"},
         "text ok \xEF\xBF\xBD"},
    };
    int entries = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto owner = owning(c.offer);
        ASSERT_TRUE(waitFor(*history, "entries " + std::to_string(++entries) + " "));
        EXPECT_EQ(listed(*history).front(), c.listed);
        EXPECT_EQ(requestsOf(std::move(owner)), c.requests);
    }
}

TEST_F(ClipboardX11Test, AnOwnerReplacedWhileItsCopyIsReadLeavesOnlyTheNewCopy) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    // An image's owner is slow to answer; meanwhile an owner of text and an
    // image of its own takes the clipboard. Both images pass every check, so
    // only the offer's stamp tells what the first owner gave from what the
    // second did.
    const struct {
        const char* what;
        const char* held;
    } cases[] = {
        // What the first owner offers is listed once it has been replaced.
        {"while its offer is listed", "TARGETS"},
        // Its image comes once it has been replaced.
        {"while its image is read", "image/png"},
    };
    std::vector<std::string> kept;
    char fill = 'a';
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto writePNG = [&](const std::string& name) {
            const fs::path path = support_.path() / name;
            std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << std::string(4096, fill++);
            return "@" + path.string();
        };
        auto slow = owning({"--hold", c.held, "image/png", writePNG("slow.png")});
        ASSERT_TRUE(waitFor(*slow, std::string("request ") + c.held));
        const std::string text = std::string("the new copy ") + c.what;
        auto replacing = owning({"UTF8_STRING", text, "image/png", writePNG("new.png")});
        slow->write("go\n");

        kept.insert(kept.begin(), "text " + text);
        const auto recorded = waitFor(*history, "entries " + std::to_string(kept.size()) + " ");
        ASSERT_TRUE(recorded);
        EXPECT_EQ(*recorded, "entries " + std::to_string(kept.size()) + " " + text);
        EXPECT_EQ(listed(*history), kept);
    }
}

// A password manager takes the clipboard in the same breath as the owner
// before it answers a request (one program, two windows, so no other client
// comes in between): no request for the secret may reach it, wherever the
// reading of the first offer was.
TEST_F(ClipboardX11Test, APasswordManagerTakingOverAsAnOfferIsReadIsAskedOnlyForItsMarker) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    const std::vector<std::string> passwordHint{"x-kde-passwordManagerHint", "secret"};
    const std::vector<std::string> hidden{"application/x-copyq-hidden", "1"};
    const struct {
        const char* what;
        bool clearedFirst;
        std::vector<std::string> first;
        const char* handOverAfter;
        std::vector<std::string> marker;
    } cases[] = {
        // The history lists the first owner's offer as it begins to read it.
        {"as the first offer is listed", false, {"UTF8_STRING", "the first copy"}, "TARGETS", passwordHint},
        // The first offer has been listed and its marker read; its text is next.
        {"between the first offer's marker and its text",
         false,
         {"UTF8_STRING", "the first copy", "application/x-copyq-hidden", "0"},
         "application/x-copyq-hidden",
         hidden},
        // Korvid's own clear came last: the change handler looks at the first
        // owner's offer before any copy is read.
        {"after Korvid's own clear", true, {"UTF8_STRING", "the first copy"}, "TARGETS", passwordHint},
    };
    int entries = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.clearedFirst) {
            history->write("lock\n");
            ASSERT_TRUE(waitFor(*history, "locked"));
        }
        std::vector<std::string> arguments{"--hand-over-after", c.handOverAfter};
        arguments.insert(arguments.end(), c.first.begin(), c.first.end());
        arguments.insert(arguments.end(), {"--successor", "UTF8_STRING", "hunter2"});
        arguments.insert(arguments.end(), c.marker.begin(), c.marker.end());
        auto owners = owning(arguments);
        ASSERT_TRUE(waitFor(*owners, "handed over"));
        // The next copy is recorded only after the password manager's was judged.
        const std::string next = std::string("after ") + c.what;
        auto nextOwner = owning({"UTF8_STRING", next});
        const auto line = waitFor(*history, "entries " + std::to_string(++entries) + " ");
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, "entries " + std::to_string(entries) + " " + next);
        EXPECT_EQ(requestsOf(std::move(owners), "successor request "),
                  (std::vector<std::string>{"TARGETS", c.marker.front()}));
    }
}

TEST_F(ClipboardX11Test, ACopyIsRecordedAsItIsAnnouncedWithNoTimerRunning) {
    auto history = helper({"history", support_.path().string(), "frozen"});
    ASSERT_TRUE(waitFor(*history, "ready"));
    auto xclip = xclipOwning("seen at once");
    const auto recorded = waitFor(*history, "entries 1 ");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(*recorded, "entries 1 seen at once");
}

TEST_F(ClipboardX11Test, TheOwnerWatchIsOnTheDisplayQtIsGivenWhateverDISPLAYSays) {
    // Qt gets its display on the command line and DISPLAY names none: with no
    // timer running, a copy is recorded only when the watch that announces it
    // is on Qt's display.
    Environment environment = environment_;
    environment["DISPLAY"] = std::nullopt;
    TestProcess history(
        {kHelper.string(), "history", support_.path().string(), "frozen", "-display", desktop_->display()},
        environment);
    ASSERT_TRUE(waitFor(history, "ready"));
    auto xclip = xclipOwning("seen on Qt's display");
    const auto recorded = waitFor(history, "entries 1 ");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(*recorded, "entries 1 seen on Qt's display");
}

TEST_F(ClipboardX11Test, DirectPasteTypesTheChordIntoTheFocusedWindowAndGivesThePreviousClipboardBack) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    auto first = xclipOwning("pasted entry");
    ASSERT_TRUE(waitFor(*history, "entries 1 "));

    auto field = helper({"field", "gedit", "Gedit"});
    ASSERT_TRUE(waitFor(*field, "ready"));
    history->write("choose 0 rich\n");
    EXPECT_TRUE(waitFor(*field, "text pasted entry"));

    // Plain text over another owner's clipboard: the field gets the entry,
    // the owner's text comes back afterwards.
    auto previous = xclipOwning("previous");
    ASSERT_TRUE(waitFor(*history, "entries 2 previous"));
    history->write("choose 1 plain\n");
    EXPECT_TRUE(waitFor(*field, "text pasted entrypasted entry"));
    EXPECT_TRUE(eventually(
        [&] {
            auto read = clipboardText();
            return read && read->status == 0 && read->output == "previous\n";
        },
        20s));
}

TEST_F(ClipboardX11Test, TerminalsGetTheirOwnChordOrNone) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    auto copied = xclipOwning("ls -l");
    ASSERT_TRUE(waitFor(*history, "entries 1 "));

    {
        auto xterm = helper({"field", "xterm", "XTerm"});
        ASSERT_TRUE(waitFor(*xterm, "ready"));
        auto previous = xclipOwning("previous");
        ASSERT_TRUE(waitFor(*history, "entries 2 previous"));
        const auto before = count(*history);
        ASSERT_TRUE(before);
        history->write("choose 1 plain\n");
        // Cleared and written for the keystroke, then (after the skipped
        // keystroke) cleared and restored: four changes.
        ASSERT_TRUE(eventually([&] { return count(*history).value_or(0) >= *before + 4; }, 20s));
        xterm->closeInput();
        for (const auto& line : xterm->readAll(20s)) EXPECT_EQ(line.rfind("key ", 0), std::string::npos) << line;
    }
    auto terminal = helper({"field", "gnome-terminal", "Gnome-terminal"});
    ASSERT_TRUE(waitFor(*terminal, "ready"));
    history->write("choose 1 rich\n");
    const auto chord = waitFor(*terminal, "key ");
    ASSERT_TRUE(chord);
    EXPECT_EQ(*chord, "key ctrl+shift+v");
    EXPECT_TRUE(waitFor(*terminal, "text ls -l"));
}

TEST_F(ClipboardX11Test, ControlCInAnotherApplicationShowsCopied) {
    auto toast = helper({"toast"});
    const auto ready = waitFor(*toast, "ready");
    ASSERT_TRUE(ready);
    EXPECT_EQ(*ready, "ready keys");
    auto field = helper({"field", "gedit", "Gedit", "copy me"});
    ASSERT_TRUE(waitFor(*field, "ready"));
    const auto typed = runProgram({"xdotool", "key", "ctrl+c"}, environment_, 10s);
    ASSERT_TRUE(typed && typed->status == 0);
    const auto wing = waitFor(*toast, "wing ");
    ASSERT_TRUE(wing);
    EXPECT_EQ(*wing, "wing Copied");
}

// Copies larger than the history keeps are refused without being read, and
// the copy after one is recorded. Each is an incremental transfer: it is
// drained unread, so its owner sends every piece and sees the transfer taken
// to its end.
TEST_F(ClipboardX11Test, ACopyLargerThanTheHistoryKeepsIsRefusedUnread) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    const struct {
        const char* what;
        std::vector<std::string> offer;
        const char* asked;
        std::size_t size;
    } cases[] = {
        {"a 200 MB text", {"UTF8_STRING", "=200000000"}, "UTF8_STRING", 200'000'000},
        {"a PNG over 20 MiB", {"image/png", "=21000000"}, "image/png", 21'000'000},
    };
    int entries = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto large = owning(c.offer);
        ASSERT_TRUE(waitFor(*large, std::string("request ") + c.asked));
        const std::string next = std::string("after ") + c.what;
        auto after = owning({"UTF8_STRING", next});
        const auto line = waitFor(*history, "entries " + std::to_string(++entries) + " ");
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, "entries " + std::to_string(entries) + " " + next);
        EXPECT_TRUE(waitFor(*large, "taken", 120s));
        EXPECT_EQ(sentBy(std::move(large)), std::optional<std::size_t>(c.size));
    }
}

// Many owners (xclip among them) serve one transfer at a time and answer no
// other program while one is under way. An image over the history's limit is
// not recorded, and another program pastes it whole, both while the history
// runs and after it has quit.
TEST_F(ClipboardX11Test, AnImageOverTheLimitIsPastedWholeByAnotherProgramWhileTheHistoryRunsAndAfterItQuits) {
    const std::string image = pngOf(20 * 1024 * 1024 + 100, 5);
    const std::string imageFile = offered("over.png", image);
    for (const bool quits : {false, true}) {
        SCOPED_TRACE(quits ? "after the history quits" : "while the history runs");
        auto history = helper({"history", support_.path().string()});
        ASSERT_TRUE(waitFor(*history, "ready"));
        std::vector<std::string> arguments = kPacedAsXclip;
        arguments.insert(arguments.end(), {"--one-at-a-time", "image/png", imageFile});
        auto owner = owning(arguments);
        ASSERT_TRUE(waitFor(*owner, "request image/png"));
        if (quits) {
            history->closeInput();
            EXPECT_EQ(history->wait(60s), 0);
        }
        const auto paste = pasted("image/png");
        if (!paste) {
            ADD_FAILURE() << "the paste was not answered";
            continue;
        }
        EXPECT_EQ(paste->size(), image.size());
        EXPECT_TRUE(*paste == image) << "the pasted bytes differ from the image";
        if (!quits) {
            EXPECT_EQ(listed(*history), std::vector<std::string>{});
        }
    }
}

// Another application's copy is read where the history's main thread never
// waits for it: the main thread answers while an owner holds its answer,
// which it gives only once it has seen that, and the copy is recorded.
// Before the slow owner comes one that never answers at all: it costs the
// next copy nothing.
TEST_F(ClipboardX11Test, AnOwnerThatIsSlowOrSilentNeverHoldsTheMainThread) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    const std::string longText(900'000, 'x');
    const struct {
        const char* what;
        // Claims the clipboard first and never answers what it holds.
        std::vector<std::string> silent;
        std::vector<std::string> slow;
        // What the slow owner prints once it holds.
        const char* holding;
        std::string recorded;
    } cases[] = {
        {"held text after an owner silent on its targets",
         {"--hold", "TARGETS", "UTF8_STRING", "never"},
         {"--hold", "UTF8_STRING", "UTF8_STRING", "held text"},
         "request UTF8_STRING",
         "held text"},
        {"held text after a password manager silent on its marker",
         {"--hold", "x-kde-passwordManagerHint", "UTF8_STRING", "hunter2", "x-kde-passwordManagerHint", "secret"},
         {"--hold", "UTF8_STRING", "UTF8_STRING", "after the silent marker"},
         "request UTF8_STRING",
         "after the silent marker"},
        {"an incremental transfer held after its first piece",
         {},
         {"--hold-after-piece", "1", "UTF8_STRING", "=900000"},
         "piece 1",
         longText},
    };
    int entries = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TestProcess> silent;
        if (!c.silent.empty()) {
            silent = owning(c.silent);
            ASSERT_TRUE(waitFor(*silent, "request " + c.silent[1]));
        }
        auto slow = owning(c.slow);
        ASSERT_TRUE(waitFor(*slow, c.holding));
        EXPECT_TRUE(answersAtOnce(*history));
        slow->write("go\n");
        const auto line = waitFor(*history, "entries " + std::to_string(++entries) + " ");
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, "entries " + std::to_string(entries) + " " + c.recorded);
    }
}

// Direct paste over a password manager's copy gives it back afterwards with
// its marker, so that no clipboard history records the secret then either;
// ours never does.
TEST_F(ClipboardX11Test, DirectPasteGivesAPasswordManagersCopyBackWithItsMarker) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    auto first = xclipOwning("pasted entry");
    ASSERT_TRUE(waitFor(*history, "entries 1 "));
    auto field = helper({"field", "gedit", "Gedit"});
    ASSERT_TRUE(waitFor(*field, "ready"));
    auto secret = helper({"hint", "hunter2"});
    ASSERT_TRUE(waitFor(*secret, "ready"));
    history->write("choose 0 plain\n");
    EXPECT_TRUE(waitFor(*field, "text pasted entry"));
    const auto read = [&](const char* target) {
        return runProgram({"xclip", "-selection", "clipboard", "-o", "-t", target}, environment_, 10s);
    };
    EXPECT_TRUE(eventually(
        [&] {
            const auto text = read("UTF8_STRING");
            return text && text->status == 0 && text->output == "hunter2\n";
        },
        20s));
    const auto marker = read("x-kde-passwordManagerHint");
    ASSERT_TRUE(marker && marker->status == 0);
    EXPECT_EQ(marker->output, "secret\n");
    EXPECT_EQ(listed(*history), std::vector<std::string>{"text pasted entry"});
}

// Images offered as xclip offers them. An earlier image's transfer is left
// unfinished (over the limit, or cut short by the current image's copy) and
// its owner ends while the current image is read: every image is recorded
// with every byte as offered, or not at all. The current image is recorded
// once its transfer was taken whole (on a loaded machine a transfer this
// large may outlast the read's deadline and is then given up).
TEST_F(ClipboardX11Test, AnImageIsRecordedWithEveryByteAsOfferedOrNotAtAll) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    const std::string big = pngOf(8'000'000, 1);
    const std::map<std::string, std::string> images{
        {"at the limit", pngOf(20 * 1024 * 1024, 2)}, {"big", big}, {"bigger", pngOf(12'000'000, 3)}};
    const struct {
        const char* what;
        std::vector<std::string> earlier;
        // What the earlier owner has sent as the current owner takes the clipboard.
        const char* earlierAt;
        const char* current;
    } cases[] = {
        {"an image at the limit after one over it", {"image/png", "=21000000"}, "request image/png", "at the limit"},
        // Released once the current owner has the clipboard: the history
        // finishes it or gives it up.
        {"an image whose transfer the next one cuts",
         {"--hold-after-piece", "2", "image/png", offered("big.png", big)},
         "piece 2",
         "bigger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = kPacedAsXclip;
        arguments.insert(arguments.end(), c.earlier.begin(), c.earlier.end());
        auto earlier = owning(arguments);
        ASSERT_TRUE(waitFor(*earlier, c.earlierAt));
        const std::string& current = images.at(c.current);
        arguments = kPacedAsXclip;
        arguments.insert(arguments.end(), {"image/png", offered("current.png", current)});
        auto currentOwner = owning(arguments);
        earlier->write("go\n");
        ASSERT_TRUE(waitFor(*currentOwner, "piece 2"));
        earlier->closeInput();
        earlier->readAll(20s);
        if (waitFor(*currentOwner, "taken")) {
            EXPECT_TRUE(recordsImageFirst(*history, current.size()));
        }
        // Recorded once the current image was judged.
        const std::string next = std::string("after ") + c.what;
        auto nextOwner = owning({"UTF8_STRING", next});
        ASSERT_TRUE(recordsFirst(*history, next));
        for (const auto& image : storedImagesAmong(images)) EXPECT_NE(image.front(), '?') << image;
    }
}

// The owner of an image hands the clipboard to a text of its own right after
// the second piece of the image: the image is recorded while its owner keeps
// sending, before the text; an image whose owner stops is given up and the
// text recorded at once.
TEST_F(ClipboardX11Test, AnImageWhoseOwnerKeepsSendingAsTheNextCopyComesIsRecordedBeforeIt) {
    auto history = helper({"history", support_.path().string()});
    ASSERT_TRUE(waitFor(*history, "ready"));
    const std::string image = pngOf(8'000'000, 4);
    const std::string imageFile = offered("image.png", image);
    const struct {
        const char* what;
        std::vector<std::string> pacing;
        bool recorded;
    } cases[] = {
        {"its owner keeps sending", {}, true},
        {"its owner stops", {"--hold-after-piece", "2"}, false},
    };
    std::vector<std::string> kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of 256 KiB: each comes well within the bound a piece has
        // after the change, however loaded the machine.
        std::vector<std::string> arguments{"--pace-any-delete", "--piece", "262144", "--hand-over-after-piece", "2"};
        arguments.insert(arguments.end(), c.pacing.begin(), c.pacing.end());
        const std::string text = std::string("the text after the image ") + (c.recorded ? "sent whole" : "held");
        arguments.insert(arguments.end(), {"image/png", imageFile, "--successor", "UTF8_STRING", text});
        auto owner = owning(arguments);
        if (c.recorded) kept.insert(kept.begin(), "image " + std::to_string(image.size()));
        kept.insert(kept.begin(), "text " + text);
        const auto line = waitFor(*history, "entries " + std::to_string(kept.size()) + " ");
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, "entries " + std::to_string(kept.size()) + " " + text);
        EXPECT_EQ(listed(*history), kept);
        EXPECT_EQ(storedImages(), std::vector<std::string>{image});
        owner->write("go\n");
    }
}

}  // namespace
