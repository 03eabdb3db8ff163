// The clipboard's owner watch on a private Xvfb: the count of owner changes,
// the offer listed once per claim, reads that reach the owner of the offer
// they were asked for and nobody after it, and transfers not taken drained so
// that their owners serve other programs. The other owners are the test's own
// client and the scripted owner (korvid-selection-owner); xclip gives an
// answer large enough for the incremental transfer and pastes as another
// program.

#include "Platform/Linux/X11ClipboardOwner.h"
#include "Platform/Linux/X11ClipboardReader.h"
#include "Platform/OwnSaves.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/TestProcess.h"

// Last of ours: it brings in Xlib and its macros.
#include "tests/Platform/Linux/X11TestFixture.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path kOwner = std::filesystem::path(TestPaths::bin()) / "korvid-selection-owner";

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// `size` bytes that differ from place to place and from `seed` to seed, so
// that a piece missing, repeated, out of place or of another transfer shows.
Bytes pattern(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(((i / 4) * 2654435761u + seed * 40503u) >> (8 * (i % 4)));
    return bytes;
}

// Empty when `read` is `offered`; otherwise what differs.
std::string differenceOf(const std::optional<Bytes>& read, const Bytes& offered) {
    if (!read) return "nothing read";
    if (read->size() != offered.size())
        return std::to_string(read->size()) + " bytes read of " + std::to_string(offered.size());
    const auto differ = std::mismatch(read->begin(), read->end(), offered.begin());
    if (differ.first == read->end()) return "";
    return "the bytes differ from offset " + std::to_string(differ.first - read->begin());
}

class X11ClipboardOwnerTests : public X11TestFixture {
protected:
    void SetUp() override {
        X11TestFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        watch = X11ClipboardOwner::open(server.display().c_str());
        ASSERT_TRUE(watch);
        clipboard = XInternAtom(client, "CLIPBOARD", False);
    }

    // The scripted owner with these arguments, once it owns the clipboard.
    std::unique_ptr<TestProcess> owning(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), kOwner.string());
        auto owner = std::make_unique<TestProcess>(
            std::move(arguments), std::map<std::string, std::optional<std::string>>{{"DISPLAY", server.display()}});
        for (auto line = owner->readLine(20s); line; line = owner->readLine(20s))
            if (*line == "ready") return owner;
        ADD_FAILURE() << "the scripted owner did not take the clipboard";
        return owner;
    }
    // Every request the owner's window (or with "successor request ", its
    // second window) received, once it has ended.
    static std::vector<std::string> requestsOf(std::unique_ptr<TestProcess> owner,
                                               const std::string& prefix = "request ") {
        owner->closeInput();
        std::vector<std::string> requests;
        for (const auto& line : owner->readAll(20s))
            if (line.rfind(prefix, 0) == 0) requests.push_back(line.substr(prefix.size()));
        return requests;
    }

    // Reads the owner's lines until `line` has come `times` times.
    static bool hear(TestProcess& owner, const std::string& line, int times = 1) {
        for (auto next = owner.readLine(20s); next; next = owner.readLine(20s))
            if (*next == line && --times == 0) return true;
        return false;
    }
    // "@<file>" holding `bytes`, for the scripted owner.
    std::string offered(const std::string& name, const Bytes& bytes) {
        const auto file = files / name;
        TempFolder::write(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return "@" + file.string();
    }
    // How many atoms the server has named whose name begins with `prefix`.
    std::size_t atomsNamed(const std::string& prefix) {
        // Atoms are numbered from 1 as they are first named: a new one is the last.
        const std::string probe = "KORVID_TEST_PROBE_" + std::to_string(++probes);
        const Atom last = XInternAtom(client, probe.c_str(), False);
        std::vector<Atom> atoms(last);
        for (std::size_t i = 0; i < atoms.size(); ++i) atoms[i] = i + 1;
        std::vector<char*> names(atoms.size(), nullptr);
        XGetAtomNames(client, atoms.data(), static_cast<int>(atoms.size()), names.data());
        std::size_t count = 0;
        for (char* name : names) {
            if (name && std::string(name).rfind(prefix, 0) == 0) ++count;
            if (name) XFree(name);
        }
        return count;
    }
    // What another program (xclip) pastes of the clipboard as `target`, byte
    // for byte; none when its paste is not answered within half a minute.
    std::optional<std::string> pasted(const std::string& target) {
        const auto file = files / ("pasted-" + std::to_string(++pastes));
        const auto paste =
            runProgram({"sh", "-c", "exec xclip -o -selection clipboard -t \"$0\" > \"$1\"", target, file.string()},
                       {{"DISPLAY", server.display()}}, 30s);
        if (!paste || paste->status != 0) return std::nullopt;
        return TempFolder::read(file);
    }
    // What a job on `reader` reads of the standing offer as image/png, all
    // its waits ending `budget` after it begins.
    static std::optional<Bytes> readWith(X11ClipboardReader& reader, std::size_t limit,
                                         std::chrono::milliseconds budget) {
        std::promise<std::optional<Bytes>> reading;
        reader.post(
            [&reading, limit](X11ClipboardOwner& owned) {
                const auto offer = owned.offer();
                reading.set_value(owned.read(offer.stamp, "image/png", limit));
            },
            budget);
        return reading.get_future().get();
    }
    // How many windows the root window has.
    std::size_t windowsOnRoot() {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(client, DefaultRootWindow(client), &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        return count;
    }

    std::unique_ptr<X11ClipboardOwner> watch;
    Atom clipboard = None;
    TempFolder files{"clipboard-owner"};
    int probes = 0;
    int pastes = 0;
};

TEST_F(X11ClipboardOwnerTests, CountsEveryNewOwnerEveryNewClaimAndEveryOwnerThatGoes) {
    const Window first = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 1, 1, 0, 0, 0);
    const Window second = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 1, 1, 0, 0, 0);
    Display* other = XOpenDisplay(server.display().c_str());
    ASSERT_NE(other, nullptr);
    const Window theirs = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    const struct {
        const char* what;
        std::function<void()> change;
        std::uint64_t count;
    } steps[] = {
        {"nothing yet", [] {}, 0},
        {"a first owner", [&] { XSetSelectionOwner(client, clipboard, first, CurrentTime); }, 1},
        {"the same owner claims again", [&] { XSetSelectionOwner(client, clipboard, first, CurrentTime); }, 2},
        // The server ignores a claim dated before the last one.
        {"a claim from the past", [&] { XSetSelectionOwner(client, clipboard, second, 1); }, 2},
        {"another window", [&] { XSetSelectionOwner(client, clipboard, second, CurrentTime); }, 3},
        {"the owner's window goes", [&] { XDestroyWindow(client, second); }, 4},
        {"another client's window", [&] { XSetSelectionOwner(other, clipboard, theirs, CurrentTime); }, 5},
        {"that client goes",
         [&] {
             XCloseDisplay(other);
             other = nullptr;
         },
         6},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Made before the call, so counted by it.
        XSync(client, False);
        if (other) XSync(other, False);
        EXPECT_EQ(watch->changes(), step.count);
    }
    if (other) XCloseDisplay(other);
}

TEST_F(X11ClipboardOwnerTests, AnOfferIsListedOncePerClaimAndReadOnlyWhileItsClaimStands) {
    const auto noOwner = watch->offer();
    EXPECT_FALSE(noOwner.owned);
    EXPECT_EQ(noOwner.targets, std::vector<std::string>{});
    EXPECT_FALSE(watch->read(noOwner.stamp, "UTF8_STRING"));

    auto first = owning({"UTF8_STRING", "the first copy", "image/png", "\x89PNG"});
    const auto offer = watch->offer();
    EXPECT_TRUE(offer.owned);
    EXPECT_EQ(offer.stamp, watch->changes());
    EXPECT_EQ(offer.targets, (std::vector<std::string>{"TARGETS", "TIMESTAMP", "UTF8_STRING", "image/png"}));
    EXPECT_EQ(watch->offer().targets, offer.targets) << "listed again from the kept list";
    EXPECT_EQ(watch->read(offer.stamp, "UTF8_STRING"), bytesOf("the first copy"));
    EXPECT_FALSE(watch->read(offer.stamp, "STRING")) << "refused: not offered";
    EXPECT_FALSE(watch->read(offer.stamp, "no-client-ever-named-this-target"));

    auto second = owning({"UTF8_STRING", "the second copy"});
    EXPECT_FALSE(watch->read(offer.stamp, "UTF8_STRING")) << "the first claim no longer stands";
    const auto next = watch->offer();
    EXPECT_EQ(next.stamp, offer.stamp + 1);
    EXPECT_EQ(next.targets, (std::vector<std::string>{"TARGETS", "TIMESTAMP", "UTF8_STRING"}));
    EXPECT_EQ(watch->read(next.stamp, "UTF8_STRING"), bytesOf("the second copy"));

    EXPECT_EQ(requestsOf(std::move(first)), (std::vector<std::string>{"TARGETS", "UTF8_STRING", "STRING"}));
    EXPECT_EQ(requestsOf(std::move(second)), (std::vector<std::string>{"TARGETS", "UTF8_STRING"}));
}

// The scripted owner hands the clipboard to a password manager (a second
// window) in the same write as an answer: nothing the watch asks after that
// reaches it but for the new offer.
TEST_F(X11ClipboardOwnerTests, AnOwnerClaimingTheClipboardAfterAnOfferWasTakenIsAskedNothingForIt) {
    const std::vector<std::string> secret{"--successor", "UTF8_STRING", "hunter2", "x-kde-passwordManagerHint",
                                          "secret"};
    const std::vector<std::string> successorTargets{"TARGETS", "TIMESTAMP", "UTF8_STRING", "x-kde-passwordManagerHint"};
    const auto owning = [&](const char* handOverAfter) {
        std::vector<std::string> arguments{"--hand-over-after", handOverAfter, "UTF8_STRING", "the first copy"};
        arguments.insert(arguments.end(), secret.begin(), secret.end());
        return this->owning(arguments);
    };

    // Right after the first owner listed its offer: the list is the new one's.
    auto owners = owning("TARGETS");
    const auto offer = watch->offer();
    EXPECT_EQ(offer.stamp, watch->changes());
    EXPECT_EQ(offer.targets, successorTargets);
    EXPECT_EQ(requestsOf(std::move(owners)), std::vector<std::string>{"TARGETS"});

    // Between two reads of the first offer: the second asks nobody.
    owners = owning("TIMESTAMP");
    const auto first = watch->offer();
    ASSERT_EQ(first.targets, (std::vector<std::string>{"TARGETS", "TIMESTAMP", "UTF8_STRING"}));
    EXPECT_TRUE(watch->read(first.stamp, "TIMESTAMP"));
    EXPECT_FALSE(watch->read(first.stamp, "UTF8_STRING"));
    const auto next = watch->offer();
    EXPECT_EQ(next.stamp, first.stamp + 1);
    EXPECT_EQ(next.targets, successorTargets);
    EXPECT_EQ(watch->read(next.stamp, "x-kde-passwordManagerHint"), bytesOf("secret"));
    EXPECT_EQ(requestsOf(std::move(owners), "successor request "),
              (std::vector<std::string>{"TARGETS", "x-kde-passwordManagerHint"}));
}

// An owner answers a request for its targets long after the watch gave it up
// (the clipboard had changed): the answer is never taken for a later owner's,
// however many requests came in between, so a password manager is never
// listed with an earlier owner's names.
TEST_F(X11ClipboardOwnerTests, AnAnswerGivenUpIsNeverTakenForALaterOwners) {
    const auto says = [](TestProcess& owner, const std::string& line) {
        for (auto next = owner.readLine(20s); next; next = owner.readLine(20s))
            if (*next == line) return true;
        return false;
    };
    auto late = owning({"--hold", "TARGETS", "UTF8_STRING", "the late copy"});
    auto listing = std::async(std::launch::async, [this] { return watch->offer(); });
    ASSERT_TRUE(says(*late, "request TARGETS"));
    auto between = owning({"UTF8_STRING", "in between"});
    const auto offer = listing.get();
    ASSERT_EQ(offer.targets, (std::vector<std::string>{"TARGETS", "TIMESTAMP", "UTF8_STRING"}));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(watch->read(offer.stamp, "UTF8_STRING"), bytesOf("in between"));

    // The password manager never answers: its targets are none, whatever
    // comes meanwhile.
    auto secret = owning({"--hold", "TARGETS", "UTF8_STRING", "hunter2", "x-kde-passwordManagerHint", "secret"});
    listing = std::async(std::launch::async, [this] { return watch->offer(); });
    ASSERT_TRUE(says(*secret, "request TARGETS"));
    late->write("go\n");
    // It answered to a window that is there: an owner is not ended for answering late.
    ASSERT_TRUE(says(*late, "released"));
    const auto listed = listing.get();
    EXPECT_TRUE(listed.owned);
    EXPECT_EQ(listed.targets, std::nullopt);
}

TEST_F(X11ClipboardOwnerTests, AnAnswerLargerThanOnePropertyComesWhole) {
    REQUIRE_COMPONENT(TestComponents::findProgram("xclip"), "xclip is not installed (scripts/setup installs it)");
    // Over xclip's largest single property: it hands the text over in pieces.
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i) text += std::to_string(i) + ' ';
    TestProcess xclip({"xclip", "-selection", "clipboard", "-quiet"}, {{"DISPLAY", server.display()}});
    xclip.write(text);
    xclip.closeInput();
    ASSERT_TRUE(eventually([&] { return watch->offer().owned; }));
    const auto offer = watch->offer();
    EXPECT_EQ(watch->read(offer.stamp, "UTF8_STRING"), bytesOf(text));
}

// An answer larger than the caller takes is never read. One in a single
// property is deleted unread (the scripted owner counts what it sent once);
// an incremental transfer refused for the size it announces, or stopped as it
// grows past the limit, is drained unread to its end while the reader waits
// for its next answer: the owner, which serves one transfer at a time, gives
// that answer only then, having sent every piece.
TEST_F(X11ClipboardOwnerTests, AnAnswerLargerThanTheLimitIsRefusedWithoutBeingRead) {
    const struct {
        const char* what;
        std::vector<std::string> owner;
        std::size_t limit;
        bool whole;
        std::size_t sent;
    } cases[] = {
        {"one property over the limit", {"UTF8_STRING", "=4000"}, 1000, false, 4000},
        {"one property within it", {"UTF8_STRING", "=4000"}, 4000, true, 4000},
        {"an incremental transfer announced over it", {"UTF8_STRING", "=8000000"}, 1'000'000, false, 8'000'000},
        {"an incremental transfer within it", {"UTF8_STRING", "=600000"}, 1'000'000, true, 600'000},
        // The announcement is a lower bound: one that lies is stopped at the
        // first piece past the limit.
        {"a transfer that grows past it", {"--announce", "1000", "UTF8_STRING", "=8000000"}, 200'000, false, 8'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments{"--one-at-a-time"};
        arguments.insert(arguments.end(), c.owner.begin(), c.owner.end());
        auto owner = owning(arguments);
        const auto offer = watch->offer();
        const auto bytes = watch->read(offer.stamp, "UTF8_STRING", c.limit);
        EXPECT_EQ(bytes.has_value(), c.whole);
        if (bytes) {
            EXPECT_EQ(bytes->size(), c.sent);
        }
        EXPECT_TRUE(eventually([&] { return watch->read(offer.stamp, "TIMESTAMP").has_value(); }, 60s));
        owner->closeInput();
        std::optional<std::size_t> sent;
        for (const auto& line : owner->readAll(20s))
            if (line.rfind("sent ", 0) == 0) sent = std::stoull(line.substr(5));
        EXPECT_EQ(sent, c.sent);
    }
}

// Owners that serve one transfer at a time (xclip among them) answer no other
// program while a transfer is under way. Whatever of an image the reader does
// not take (a transfer announced over its limit, one given up at its
// deadline, a late answer to a request given up) is drained to its end, so
// another program's paste is answered whole: while the reader runs (it
// drains as it waits for the next job) and once it has been closed. The
// owner of a request given up as the reader closes may answer while the
// close is under way: its answer meets a window that is there.
TEST_F(X11ClipboardOwnerTests, ATransferTheReaderDoesNotTakeLeavesItsOwnerFreeForAnotherProgramsPaste) {
    REQUIRE_COMPONENT(TestComponents::findProgram("xclip"), "xclip is not installed (scripts/setup installs it)");
    Bytes image = pattern(3'000'000, 5);
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    std::copy(signature.begin(), signature.end(), image.begin());
    const std::string imageFile = offered("image.png", image);
    const struct {
        const char* what;
        std::vector<std::string> owner;
        std::size_t limit;
        // All the read's waits end then (X11ClipboardReader::post).
        std::chrono::milliseconds budget;
        // The owner holds what it sends next until "go", given once the read has ended.
        bool held;
        // "go" comes 200 ms after the reader's close has begun (closed only).
        bool goAsItCloses = false;
    } cases[] = {
        {"a transfer announced over the limit", {}, 1'000'000, 60s, false},
        {"a transfer given up at the deadline", {"--hold-after-piece", "2"}, X11ClipboardOwner::kMaxBytes, 2s, true},
        {"a late answer to a request given up at the deadline",
         {"--hold", "image/png"},
         X11ClipboardOwner::kMaxBytes,
         2s,
         true},
        {"an answer that comes as the reader closes",
         {"--hold", "image/png"},
         X11ClipboardOwner::kMaxBytes,
         2s,
         true,
         true},
    };
    for (const auto& c : cases) {
        for (const bool closed : {false, true}) {
            if (c.goAsItCloses && !closed) continue;
            SCOPED_TRACE(std::string(c.what) + (closed ? ", the reader closed" : ", the reader running"));
            // Small pieces: a transfer drained is still under way as the reader closes.
            std::vector<std::string> arguments{"--one-at-a-time", "--piece", "16384"};
            arguments.insert(arguments.end(), c.owner.begin(), c.owner.end());
            arguments.insert(arguments.end(), {"image/png", imageFile});
            auto owner = owning(arguments);
            auto reader = X11ClipboardReader::open(server.display().c_str());
            ASSERT_TRUE(reader);
            std::promise<std::optional<Bytes>> reading;
            reader->post(
                [&reading, limit = c.limit](X11ClipboardOwner& owned) {
                    const auto offer = owned.offer();
                    reading.set_value(owned.read(offer.stamp, "image/png", limit));
                },
                c.budget);
            EXPECT_EQ(reading.get_future().get(), std::nullopt);
            if (c.goAsItCloses) {
                auto closing = std::async(std::launch::async, [&reader] { reader.reset(); });
                std::this_thread::sleep_for(200ms);
                owner->write("go\n");
                closing.get();
            } else if (c.held) {
                owner->write("go\n");
                // What it sends has reached the reader's window.
                ASSERT_TRUE(hear(*owner, "released"));
            }
            if (closed) reader.reset();
            const auto paste = pasted("image/png");
            if (!paste) {
                ADD_FAILURE() << "the paste was not answered";
                continue;
            }
            EXPECT_EQ(differenceOf(Bytes(paste->begin(), paste->end()), image), "");
        }
    }
}

// The reader's close (the application's quit) hears out a transfer it
// drains while its owner keeps sending, each piece within the time of a
// piece at the close of the last, within the close's bound: an owner that
// pauses a second, or sends a piece every few hundred milliseconds, meets a
// window that is there, lives on and answers another program's paste whole.
// The time the close spends on it counts as Korvid's own for the quit's
// watchdog (OwnSaves), so that the watchdog's limit does not cut it.
TEST_F(X11ClipboardOwnerTests, TheReadersCloseHearsOutADrainWhosePiecesKeepComing) {
    REQUIRE_COMPONENT(TestComponents::findProgram("xclip"), "xclip is not installed (scripts/setup installs it)");
    // Five pieces of 64 KiB at most and the empty one: a slow owner sends them in seconds.
    Bytes image = pattern(300'000, 6);
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    std::copy(signature.begin(), signature.end(), image.begin());
    const std::string imageFile = offered("paced.png", image);
    const struct {
        const char* what;
        std::vector<std::string> pacing;
        // The reader closes once the owner has sent this piece.
        const char* closesAfter;
    } cases[] = {
        {"an owner pausing a second in the middle", {"--pause-after-piece", "2", "1000"}, "piece 2"},
        {"an owner sending a piece every 300 ms", {"--piece-every", "300"}, "piece 1"},
        {"an owner sending a piece every 600 ms", {"--piece-every", "600"}, "piece 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments{"--one-at-a-time"};
        arguments.insert(arguments.end(), c.pacing.begin(), c.pacing.end());
        arguments.insert(arguments.end(), {"image/png", imageFile});
        auto owner = owning(arguments);
        auto reader = X11ClipboardReader::open(server.display().c_str());
        ASSERT_TRUE(reader);
        // Announced over the limit: drained from its first piece.
        EXPECT_EQ(readWith(*reader, 100'000, 60s), std::nullopt);
        ASSERT_TRUE(hear(*owner, c.closesAfter));
        const std::int64_t ownBefore = OwnSaves::busyNanoseconds(OwnSaves::monotonicNanoseconds());
        reader.reset();
        EXPECT_GT(OwnSaves::busyNanoseconds(OwnSaves::monotonicNanoseconds()), ownBefore)
            << "the drain heard out counts as Korvid's own";
        const auto paste = pasted("image/png");
        if (!paste) {
            ADD_FAILURE() << "the paste was not answered";
            continue;
        }
        EXPECT_EQ(differenceOf(Bytes(paste->begin(), paste->end()), image), "");
    }
}

// What the close does not hear out: a drain whose owner stalls longer than
// the time of a piece at the close is given up, and an owner silent on a
// request given up is waited for only as long as an answer about to come
// takes; that wait is not Korvid's own. Either close ends before the owner's
// next word (seen as the owner's "pong" to a "ping" written after the close,
// printed before it), which meets a window that has gone.
TEST_F(X11ClipboardOwnerTests, TheReadersCloseGivesUpADrainThatStallsAndWaitsBrieflyForASilentOwner) {
    Bytes image = pattern(300'000, 7);
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    std::copy(signature.begin(), signature.end(), image.begin());
    const std::string imageFile = offered("stalled.png", image);
    const struct {
        const char* what;
        std::vector<std::string> owner;
        std::size_t limit;
        std::chrono::milliseconds budget;
        // Heard before the close begins: the owner is drained this far.
        const char* heard;
        // Written to the owner just before the close begins.
        const char* told;
        // The owner's next word, which must come after the close.
        const char* next;
        bool silent;
    } cases[] = {
        {"a drain stalled for four seconds",
         {"--one-at-a-time", "--pause-after-piece", "2", "4000"},
         100'000,
         60s,
         "piece 2",
         nullptr,
         "piece 3",
         false},
        {"an owner answering a request given up 1.5 s into the close",
         {"--hold", "image/png", "--release-after", "1500"},
         X11ClipboardOwner::kMaxBytes,
         2s,
         "request image/png",
         "go\n",
         "released",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = c.owner;
        arguments.insert(arguments.end(), {"image/png", imageFile});
        auto owner = owning(arguments);
        auto reader = X11ClipboardReader::open(server.display().c_str());
        ASSERT_TRUE(reader);
        EXPECT_EQ(readWith(*reader, c.limit, c.budget), std::nullopt);
        ASSERT_TRUE(hear(*owner, c.heard));
        if (c.told) owner->write(c.told);
        const std::int64_t ownBefore = OwnSaves::busyNanoseconds(OwnSaves::monotonicNanoseconds());
        reader.reset();
        const std::int64_t ownAfter = OwnSaves::busyNanoseconds(OwnSaves::monotonicNanoseconds());
        if (c.silent) {
            EXPECT_EQ(ownAfter, ownBefore) << "waiting for a silent owner is not Korvid's own";
        }
        owner->write("ping\n");
        std::vector<std::string> before;
        for (auto line = owner->readLine(20s); line && *line != "pong"; line = owner->readLine(20s))
            before.push_back(*line);
        EXPECT_EQ(std::count(before.begin(), before.end(), c.next), 0)
            << "\"" << c.next << "\" came before the close ended";
    }
}

// The close's bound holds however fast an owner sends: one that sends its
// pieces without waiting for their deletion, for far longer than the close
// may take, keeps events coming without a pause. The close (and the reader's
// thread, which drains the transfer while it idles) ends at its bound all the
// same, before the transfer has ended: its owner, still sending, meets a
// window that has gone.
TEST_F(X11ClipboardOwnerTests, TheReadersCloseEndsAtItsBoundWhileAnOwnerSendsWithoutPause) {
    const auto flood = X11ClipboardOwner::kDrainAtClose * 6;
    auto owner = owning({"--flood-for", std::to_string(flood.count()), "--piece", "1", "image/png", "=1000000"});
    auto reader = X11ClipboardReader::open(server.display().c_str());
    ASSERT_TRUE(reader);
    // Announced over the limit: drained from its first piece.
    EXPECT_EQ(readWith(*reader, 100'000, 60s), std::nullopt);
    reader.reset();
    owner->write("ping\n");
    std::vector<std::string> before;
    for (auto line = owner->readLine(60s); line && *line != "pong"; line = owner->readLine(60s))
        before.push_back(*line);
    EXPECT_EQ(std::count(before.begin(), before.end(), "taken"), 0)
        << "the close heard the transfer out to its end, past its bound";
}

// The wait for an answer ends at once, for good, when the reader is
// interrupted (the application's quit), and an owner answering afterwards
// meets a window that is there.
TEST_F(X11ClipboardOwnerTests, AnInterruptEndsTheWaitUnderWayAndEveryOneAfter) {
    auto slow = owning({"--hold", "UTF8_STRING", "UTF8_STRING", "held"});
    const auto offer = watch->offer();
    auto reading = std::async(std::launch::async, [&] { return watch->read(offer.stamp, "UTF8_STRING"); });
    for (auto line = slow->readLine(20s); line && *line != "request UTF8_STRING"; line = slow->readLine(20s)) {
    }
    watch->interrupt();
    EXPECT_EQ(reading.get(), std::nullopt);
    EXPECT_EQ(watch->read(offer.stamp, "TIMESTAMP"), std::nullopt);
    EXPECT_FALSE(watch->offer().targets);
    slow->write("go\n");
    bool released = false;
    while (!released)
        if (const auto line = slow->readLine(20s))
            released = *line == "released";
        else
            break;
    EXPECT_TRUE(released);
}

// Thirty requests are given up after one that an owner holds: the windows
// and properties they used are bounded, yet that owner's late answer goes to
// a window that is there (it is not ended by an X error) and is never taken
// for a later request's answer.
TEST_F(X11ClipboardOwnerTests, AnAnswerGivenUpThirtyRequestsEarlierIsIgnoredAndItsOwnerSurvives) {
    const auto says = [](TestProcess& owner, const std::string& line) {
        for (auto next = owner.readLine(20s); next; next = owner.readLine(20s))
            if (*next == line) return true;
        return false;
    };
    auto late = owning({"--hold", "TARGETS", "UTF8_STRING", "the late copy"});
    // The test's own client owns the clipboard next and never answers: each
    // new claim of it gives the request under way up.
    const Window silent = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 1, 1, 0, 0, 0);
    const auto claim = [&] {
        XSetSelectionOwner(client, clipboard, silent, CurrentTime);
        XSync(client, False);
    };
    // Each time a request reaches the silent client it is given up by a new
    // claim; the listing asks three owners at most, then another begins.
    auto listing = std::async(std::launch::async, [this] { return watch->offer(); });
    ASSERT_TRUE(says(*late, "request TARGETS"));
    claim();
    for (int givenUp = 1; givenUp < 30; ++givenUp) {
        ASSERT_TRUE(eventually([&] {
            XEvent event;
            if (XCheckTypedEvent(client, SelectionRequest, &event)) return true;
            if (listing.wait_for(0s) == std::future_status::ready) {
                listing.get();
                listing = std::async(std::launch::async, [this] { return watch->offer(); });
            }
            return false;
        }));
        claim();
    }
    listing.get();
    late->write("go\n");
    ASSERT_TRUE(says(*late, "released"));
    auto next = owning({"UTF8_STRING", "the next copy"});
    const auto offer = watch->offer();
    EXPECT_EQ(offer.targets, (std::vector<std::string>{"TARGETS", "TIMESTAMP", "UTF8_STRING"}));
    EXPECT_EQ(watch->read(offer.stamp, "UTF8_STRING"), bytesOf("the next copy"));
    // Still there: it ends only now, as its input closes.
    late->closeInput();
    const auto lines = late->readAll(20s);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "sent 0"), lines.end());
}

// An earlier owner leaves seventy requests for `held` unanswered (it claims
// the clipboard anew at each, so the watch gives each up), then the current
// owner takes the clipboard and holds its own request for `held`. Once the
// watch has asked it, the earlier owner answers everything it held, as
// `lateAnswers` say; then the current owner answers (into an empty property
// only, so what the watch reads there is never its doing). What the
// clipboard records of the current owner's copy, and the requests the
// current owner saw.
class X11ClipboardOwnerRaceTests : public X11ClipboardOwnerTests {
protected:
    static constexpr int kGivenUp = 70;
    static constexpr const char* kMarker = "x-kde-passwordManagerHint";

    // What the clipboard keeps of the standing copy, asking as it does: the
    // offer, then the password manager's marker alone when it is listed,
    // otherwise the text.
    struct Recorded {
        X11ClipboardOwner::Offer offer;
        std::optional<Bytes> text;
        std::optional<Bytes> marker;
    };
    Recorded record() {
        Recorded out{watch->offer(), std::nullopt, std::nullopt};
        if (!out.offer.targets) return out;
        const auto& targets = *out.offer.targets;
        const auto lists = [&targets](const std::string& target) {
            return std::find(targets.begin(), targets.end(), target) != targets.end();
        };
        if (lists(kMarker))
            out.marker = watch->read(out.offer.stamp, kMarker);
        else if (lists("UTF8_STRING"))
            out.text = watch->read(out.offer.stamp, "UTF8_STRING");
        return out;
    }

    // Reads the owner's lines until `line` has come `times` times; the
    // requests read on the way are added to `requests`.
    static bool hear(TestProcess& owner, const std::string& line, int times = 1,
                     std::vector<std::string>* requests = nullptr) {
        for (auto next = owner.readLine(20s); next; next = owner.readLine(20s)) {
            if (requests && next->rfind("request ", 0) == 0) requests->push_back(next->substr(8));
            if (*next == line && --times == 0) return true;
        }
        return false;
    }

    struct Race {
        Recorded recorded;
        std::vector<std::string> requests;
    };
    Race race(const std::string& held, const std::vector<std::string>& lateAnswers,
              const std::vector<std::string>& current) {
        std::vector<std::string> earlierArguments{"--hold", held, "--reclaim", std::to_string(kGivenUp)};
        earlierArguments.insert(earlierArguments.end(), lateAnswers.begin(), lateAnswers.end());
        for (const char* each : {"UTF8_STRING", "SECRET-FROM-OWNER-A", "text/html", "<b>owner A</b>"})
            earlierArguments.emplace_back(each);
        auto earlier = owning(earlierArguments);

        // The clipboard keeps recording; the record under way when the
        // current owner has been asked is the one of its copy.
        std::atomic<bool> stop{false};
        auto recording = std::async(std::launch::async, [this, &stop] {
            Recorded last;
            while (!stop.load()) last = record();
            return last;
        });
        struct Stop {
            std::atomic<bool>& stop;
            ~Stop() { stop = true; }
        } stopping{stop};

        Race out;
        // Its last request is given up by the current owner's claim.
        if (!hear(*earlier, "request " + held, kGivenUp + 1)) {
            ADD_FAILURE() << "the earlier owner was not asked " << kGivenUp + 1 << " times";
            return out;
        }
        std::vector<std::string> currentArguments{"--hold", held, "--wait-empty"};
        currentArguments.insert(currentArguments.end(), current.begin(), current.end());
        auto owner = owning(currentArguments);
        if (!hear(*owner, "request " + held, 1, &out.requests)) {
            ADD_FAILURE() << "the current owner was not asked for " << held;
            return out;
        }
        stop = true;
        earlier->write("go\n");
        if (!hear(*earlier, "released")) ADD_FAILURE() << "the earlier owner did not answer";
        owner->write("go\n");
        out.recorded = recording.get();
        for (auto& request : requestsOf(std::move(owner))) out.requests.push_back(std::move(request));
        return out;
    }
};

TEST_F(X11ClipboardOwnerRaceTests, AnEarlierOwnersLateAnswersAreNeverTakenForTheCurrentOwnersCopy) {
    const struct {
        const char* what;
        std::string held;
        std::vector<std::string> lateAnswers;
    } cases[] = {
        {"its targets, stamped with each request's time", "TARGETS", {}},
        {"its text, stamped with each request's time", "UTF8_STRING", {}},
        {"refusals of its targets stamped CurrentTime", "TARGETS", {"--refuse-held", "--current-time"}},
        {"refusals of its text stamped CurrentTime", "UTF8_STRING", {"--refuse-held", "--current-time"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto race = this->race(c.held, c.lateAnswers, {"UTF8_STRING", "the current copy"});
        EXPECT_EQ(race.recorded.offer.targets, (std::vector<std::string>{"TARGETS", "TIMESTAMP", "UTF8_STRING"}));
        EXPECT_EQ(race.recorded.text, bytesOf("the current copy"));
        EXPECT_EQ(race.requests, (std::vector<std::string>{"TARGETS", "UTF8_STRING"}));
    }
}

// A password manager's copy is listed with its marker and nothing of it but
// the marker is read, whatever an earlier owner answers meanwhile.
TEST_F(X11ClipboardOwnerRaceTests, APasswordManagersCopyStaysUnreadWhileAnEarlierOwnerAnswersLate) {
    const struct {
        const char* what;
        std::vector<std::string> lateAnswers;
    } cases[] = {
        {"stamped with each request's time", {}},
        {"stamped CurrentTime", {"--current-time"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto race = this->race("TARGETS", c.lateAnswers, {"UTF8_STRING", "hunter2", kMarker, "secret"});
        EXPECT_EQ(race.recorded.offer.targets,
                  (std::vector<std::string>{"TARGETS", "TIMESTAMP", "UTF8_STRING", kMarker}));
        EXPECT_EQ(race.recorded.marker, bytesOf("secret"));
        EXPECT_EQ(race.recorded.text, std::nullopt);
        EXPECT_EQ(race.requests, (std::vector<std::string>{"TARGETS", kMarker}));
    }
}

// Where the requests ask for their answers (requestor window and property),
// seen by an owner that never answers (a window of the test's client): no
// place is named twice while an answer may still come to it, and once every
// answer has come or its owner has gone, the places are named again instead
// of new ones.
TEST_F(X11ClipboardOwnerTests, AnAnswersPlaceIsNamedAgainOnlyOnceNoAnswerCanComeToIt) {
    using Requests = std::vector<XSelectionRequestEvent>;
    using Place = std::pair<Window, Atom>;
    constexpr std::size_t kGivenUp = 70;
    // Seventy requests reach `window` (the listing goes on asking); each but
    // the last is given up by a claim of the window's own, the last by `end`.
    const auto unanswered = [&](Window window, const std::function<void(const Requests&)>& end) {
        const auto claim = [&] {
            XSetSelectionOwner(client, clipboard, window, CurrentTime);
            XSync(client, False);
        };
        std::atomic<bool> stop{false};
        auto listing = std::async(std::launch::async, [this, &stop] {
            while (!stop.load()) watch->offer();
        });
        claim();
        Requests requests;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (requests.size() < kGivenUp) {
            XEvent event;
            if (XCheckTypedWindowEvent(client, window, SelectionRequest, &event)) {
                requests.push_back(event.xselectionrequest);
                if (requests.size() < kGivenUp) claim();
                continue;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd connection{ConnectionNumber(client), POLLIN, 0};
            ::poll(&connection, 1, static_cast<int>(left.count()));
        }
        EXPECT_EQ(requests.size(), kGivenUp);
        stop = true;
        end(requests);
        XSync(client, False);
        listing.get();
        std::vector<Place> places;
        for (const auto& request : requests) places.emplace_back(request.requestor, request.property);
        return places;
    };
    const auto destroy = [&](Window window) {
        return [this, window](const Requests&) { XDestroyWindow(client, window); };
    };
    // Every request refused late, stamped with its own time.
    const auto refuseEach = [&](const Requests& requests) {
        for (const auto& request : requests) {
            XSelectionEvent refusal{};
            refusal.type = SelectionNotify;
            refusal.requestor = request.requestor;
            refusal.selection = request.selection;
            refusal.target = request.target;
            refusal.property = None;
            refusal.time = request.time;
            XSendEvent(client, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&refusal));
        }
    };
    const auto distinct = [](const std::vector<Place>& places) {
        return std::set<Place>(places.begin(), places.end()).size() == places.size();
    };
    const auto within = [](const std::vector<Place>& places, const std::set<Place>& known) {
        return std::all_of(places.begin(), places.end(), [&](const Place& each) { return known.contains(each); });
    };
    const auto window = [&] { return XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 1, 1, 0, 0, 0); };

    const Window first = window();
    const auto firstPlaces = unanswered(first, destroy(first));
    EXPECT_TRUE(distinct(firstPlaces));
    const std::set<Place> named(firstPlaces.begin(), firstPlaces.end());

    // Its owner gone, every place of the first is named again.
    const Window second = window();
    const auto secondPlaces = unanswered(second, refuseEach);
    EXPECT_TRUE(distinct(secondPlaces));
    EXPECT_TRUE(within(secondPlaces, named));

    // Every one refused late, by an owner that is still there.
    const Window third = window();
    const auto thirdPlaces = unanswered(third, destroy(third));
    EXPECT_TRUE(distinct(thirdPlaces));
    EXPECT_TRUE(within(thirdPlaces, named));
    XDestroyWindow(client, second);
}

// Both owners pace their transfers as some do: the next piece goes when any
// property of the requestor window is deleted. An earlier request ends
// without its whole answer; while the current owner's transfer is read, the
// earlier owner answers late or ends. The current transfer is put together
// from its own pieces alone, each once and in order.
TEST_F(X11ClipboardOwnerTests, ATransferIsPutTogetherFromItsOwnPiecesWhateverTheOwnerOfAnEarlierRequestDoes) {
    const Bytes current = pattern(2'000'000, 1);
    const std::string currentFile = offered("current", current);
    enum class Then { answersLate, ends };
    const struct {
        const char* what;
        std::vector<std::string> earlier;
        std::size_t limit;
        Then then;
    } cases[] = {
        {"a transfer refused for its size, whose owner ends", {"image/png", "=3000000"}, 1'000'000, Then::ends},
        // It claims the clipboard anew as it holds the request.
        {"a request given up, answered late",
         {"--hold", "image/png", "--reclaim", "1", "image/png", "=100000"},
         X11ClipboardOwner::kMaxBytes,
         Then::answersLate},
        // Its piece past the limit is left unread.
        {"a transfer stopped as it grew past the limit, whose owner ends",
         {"--announce", "1000", "image/png", "=3000000"},
         1'000'000,
         Then::ends},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments{"--pace-any-delete"};
        arguments.insert(arguments.end(), c.earlier.begin(), c.earlier.end());
        auto earlier = owning(arguments);
        const auto first = watch->offer();
        EXPECT_EQ(watch->read(first.stamp, "image/png", c.limit), std::nullopt);
        auto owner = owning({"--pace-any-delete", "image/png", currentFile});
        const auto offer = watch->offer();
        auto reading = std::async(std::launch::async, [&] { return watch->read(offer.stamp, "image/png"); });
        ASSERT_TRUE(hear(*owner, "piece 5"));
        if (c.then == Then::answersLate) {
            earlier->write("go\n");
            EXPECT_TRUE(hear(*earlier, "released"));
        } else {
            earlier->closeInput();
            earlier->readAll(20s);
        }
        EXPECT_EQ(differenceOf(reading.get(), current), "");
    }
}

// The owner hands the clipboard to another window of its own right after
// the second piece of a transfer: the transfer is finished while the owner
// keeps sending, and given up once the next piece does not come. The new
// owner is asked for nothing of the old offer.
TEST_F(X11ClipboardOwnerTests, ATransferUnderWayAsTheClipboardChangesIsFinishedWhileItsOwnerKeepsSending) {
    const Bytes text = pattern(2'000'000, 2);
    const std::string textFile = offered("text", text);
    const struct {
        const char* what;
        std::vector<std::string> pacing;
        bool whole;
    } cases[] = {
        {"its owner keeps sending", {}, true},
        {"its owner stops", {"--hold-after-piece", "2"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments{"--hand-over-after-piece", "2"};
        arguments.insert(arguments.end(), c.pacing.begin(), c.pacing.end());
        arguments.insert(arguments.end(), {"UTF8_STRING", textFile, "--successor", "UTF8_STRING", "the newer copy"});
        auto owner = owning(arguments);
        const auto offer = watch->offer();
        const auto read = watch->read(offer.stamp, "UTF8_STRING");
        if (c.whole)
            EXPECT_EQ(differenceOf(read, text), "");
        else
            EXPECT_EQ(read, std::nullopt);
        EXPECT_EQ(watch->read(offer.stamp, "UTF8_STRING"), std::nullopt) << "the old offer is asked no more";
        const auto next = watch->offer();
        EXPECT_EQ(next.stamp, offer.stamp + 1);
        EXPECT_EQ(watch->read(next.stamp, "UTF8_STRING"), bytesOf("the newer copy"));
        owner->write("go\n");
        EXPECT_EQ(requestsOf(std::move(owner), "successor request "),
                  (std::vector<std::string>{"TARGETS", "UTF8_STRING"}));
    }
}

// An owner leaves one request for its targets unanswered, then refuses each
// later one at once, stamped CurrentTime, and claims the clipboard anew right
// after the refusal. Each refusal is taken for the request it answers, before
// the claim that follows it: none is left held, so over many claims the
// windows stay few and no atom is named for them.
TEST_F(X11ClipboardOwnerTests, RefusalsStampedCurrentTimeAfterARequestGivenUpAreTakenAsTheyCome) {
    constexpr int kRefusals = 150;
    const std::size_t atoms = atomsNamed("_KORVID_CLIPBOARD");
    auto owner = owning({"--hold", "TARGETS", "--reclaim", "1", "--refuse-after-hold", std::to_string(kRefusals),
                         "--current-time", "UTF8_STRING", "never read"});
    const std::size_t windows = windowsOnRoot();
    std::atomic<bool> stop{false};
    auto listing = std::async(std::launch::async, [&] {
        while (!stop.load()) watch->offer();
    });
    const bool refused = hear(*owner, "refused", kRefusals);
    stop = true;
    // Its next request is held for good: the wait for it ends here.
    watch->interrupt();
    listing.get();
    ASSERT_TRUE(refused);
    EXPECT_EQ(atomsNamed("_KORVID_CLIPBOARD"), atoms);
    EXPECT_LE(windowsOnRoot(), windows + 4);
}

}  // namespace
