// The clipboard history's files: which image and temporary files the start
// after a kill leaves in the Clipboard folder, and what two captures of one
// image write.

#include "tests/Services/Clipboard/ClipboardTestSupport.h"

#include "IslandCore/Clipboard/ClipboardSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ClipboardTesting;
namespace fs = std::filesystem;

using Strings = std::vector<std::string>;

PasteboardContents pngContents(const std::string& png) {
    PasteboardContents c;
    c.png = bytes(png);
    return c;
}

std::string pngName(const std::string& png) { return ClipboardSupport::hashData(png) + ".png"; }

// The names in `folder`, sorted.
Strings filesIn(const fs::path& folder) {
    Strings names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a kill between recording an image and saving the list leaves (the
// image of an entry clipboard.json does not name yet), and what one in the
// middle of a capture leaves (a capture's file, the temporary file of its
// write, under a pid that is gone or is the new process's own): the next
// start removes every image no entry names and every temporary file, and
// keeps the images of the entries it read and files of other names. When
// clipboard.json could not be used, or one was kept aside before, no image
// goes: the kept one may name them.
TEST(ClipboardHistoryFilesTests, TheStartAfterAKillLeavesNoImageWithoutAnEntryAndNoTemporaryFile) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone), own = std::to_string(::getpid());

    const struct {
        const char* history;
        std::function<void(const fs::path& file)> make;
        Strings texts;
        Strings images;
    } cases[] = {
        {"as saved", [](const fs::path&) {}, {pngName("SAVED")}, {pngName("SAVED")}},
        {"missing", [](const fs::path& file) { fs::remove(file); }, {}, {}},
        {"unusable",
         [](const fs::path& file) { std::ofstream(file) << "[{"; },
         {},
         {pngName("SAVED"), pngName("UNSAVED")}},
        {"as saved after one that was kept aside",
         [](const fs::path& file) { std::ofstream(file.string() + ".unreadable-1767225600") << "[{"; },
         {pngName("SAVED")},
         {pngName("SAVED"), pngName("UNSAVED")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.history);
        ClipboardFixture f;
        f.service->start();
        f.copied(pngContents("SAVED"));
        f.shelf.queue.advance(ClipboardService::kSaveDelay);
        f.copied(pngContents("UNSAVED"));
        ASSERT_EQ(f.texts(), (Strings{pngName("UNSAVED"), pngName("SAVED")}));
        // The kill: the service ends without the save of its last change.
        f.service.reset();
        const fs::path folder = f.shelf.support.path() / "Clipboard";
        const Strings temporaries{
            pngName("CAPTURED") + ".incoming",
            pngName("CAPTURED") + ".incoming-4",
            pngName("WRITTEN") + ".incoming.tmp-" + dead + "-0",
            pngName("WRITTEN") + ".incoming-2.tmp-" + own + "-7",
            pngName("SAVED") + ".tmp-" + dead + "-3",
        };
        for (const auto& name : temporaries) std::ofstream(folder / name) << "left";
        std::ofstream(folder / "notes.txt") << "not an image";
        c.make(f.shelf.support.path() / "clipboard.json");

        f.makeService();
        f.service->start();
        EXPECT_EQ(f.texts(), c.texts);
        Strings expected = c.images;
        expected.push_back("notes.txt");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesIn(folder), expected);
        for (const auto& entry : f.entries()) EXPECT_TRUE(f.service->image(entry)) << *entry.imageFile;
    }
}

// Two captures of one image may be under way at once: a stop lets the read
// of the first go on while the next one begins. Each writes its image under
// a name of its own, so the first one's clean-up leaves the second one's
// file, which becomes its entry's.
TEST(ClipboardHistoryFilesTests, TwoCapturesOfOneImageNeverShareAFile) {
    ClipboardFixture f;
    f.service->start();
    f.pasteboard.holdReads = true;
    f.copied(pngContents("SAME"));
    ASSERT_EQ(f.pasteboard.heldReads(), 1u);
    f.service->stop();
    f.service->start();
    f.copied(pngContents("SAME"));
    ASSERT_EQ(f.pasteboard.heldReads(), 2u);

    const fs::path folder = f.service->imageFolder();
    std::vector<Strings> seen;  // the folder after each read's work
    f.pasteboard.afterRead = [&] { seen.push_back(filesIn(folder)); };
    f.pasteboard.finishReads();
    f.pasteboard.afterRead = nullptr;
    f.shelf.queue.runDue();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].size(), 1u);
    EXPECT_EQ(seen[1].size(), 2u) << "the second capture wrote its image over the first one's file";
    ASSERT_EQ(f.texts(), Strings{pngName("SAME")});
    EXPECT_EQ(filesIn(folder), Strings{pngName("SAME")});
    ASSERT_TRUE(f.service->image(f.entries()[0]));
    EXPECT_EQ(*f.service->image(f.entries()[0]), bytes("SAME"));
}

}  // namespace
