// The stores that wait for a quiet moment before they save (the clipboard
// history, the notes) on the virtual clock: changes that never pause reach
// the disk within SaveSchedule::kLongestWait all the same, and a single
// change still waits for its store's quiet delay.

#include "Services/Notes/NotesService.h"
#include "Services/Shell/SaveSchedule.h"
#include "tests/Services/Clipboard/ClipboardTestSupport.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// One store with its fixture: change(n) makes the store's change number n
// now, saved(n) tells whether its file on disk holds that change.
class StoreBench {
public:
    virtual ~StoreBench() = default;
    virtual VirtualMainQueue& queue() = 0;
    virtual void change(int n) = 0;
    virtual bool saved(int n) const = 0;

protected:
    // The JSON in `file`; none (discarded) while there is no file.
    static nlohmann::json stored(const fs::path& file) {
        return nlohmann::json::parse(::TempFolder::read(file), nullptr, false);
    }
};

// Another application copies "copy <n>"; the clipboard announces it, so it
// is recorded at once.
class ClipboardBench final : public StoreBench {
public:
    ClipboardBench() {
        f_.pasteboard.announceOn = &f_.shelf.queue;
        f_.service->start();
    }
    VirtualMainQueue& queue() override { return f_.shelf.queue; }
    void change(int n) override {
        PasteboardContents copy;
        copy.text = "copy " + std::to_string(n);
        f_.pasteboard.set(copy);
        f_.shelf.queue.runDue();
    }
    bool saved(int n) const override {
        const nlohmann::json history = stored(f_.service->historyFile());
        if (!history.is_array()) return false;
        for (const auto& entry : history)
            if (entry.value("text", std::string()) == "copy " + std::to_string(n)) return true;
        return false;
    }

private:
    ClipboardTesting::ClipboardFixture f_;
};

// A key typed at the end of the note: " <n>;".
class NotesBench final : public StoreBench {
public:
    NotesBench() {
        // The new note's own first save is out of the way.
        queue_.advance(NotesService::kSaveDelay);
    }
    VirtualMainQueue& queue() override { return queue_; }
    void change(int n) override {
        const NotesService::Note& note = *notes_.selectedNote();
        notes_.edit(note.id, note.text.size(), 0, " " + std::to_string(n) + ";");
    }
    bool saved(int n) const override {
        const nlohmann::json notes = stored(notes_.file());
        return notes.is_array() && !notes.empty() &&
               notes[0].value("text", std::string()).find(" " + std::to_string(n) + ";") != std::string::npos;
    }

private:
    ::TempFolder folder_{"notes"};
    VirtualMainQueue queue_;
    NotesService notes_{queue_, folder_ / "notes.json"};
};

struct Store {
    const char* name;
    double quietDelay;  // seconds from the last change to the save
    double changeEvery;  // seconds between changes that never pause
    std::function<std::unique_ptr<StoreBench>()> make;
};

const Store kStores[] = {
    {"clipboard history", ClipboardService::kSaveDelay, 0.6, [] { return std::make_unique<ClipboardBench>(); }},
    {"notes", NotesService::kSaveDelay, 0.3, [] { return std::make_unique<NotesBench>(); }},
};

// Changes every 0.6 s (copies) or 0.3 s (typing) for 20 s, never a quiet
// moment: each change is on disk kLongestWait after it was made, while
// changes still come.
TEST(SaveScheduleTest, ChangesThatNeverPauseReachTheDiskWithinTheLongestWait) {
    constexpr double kRun = 20;
    for (const Store& store : kStores) {
        SCOPED_TRACE(store.name);
        const auto bench = store.make();
        const int changes = static_cast<int>(kRun / store.changeEvery);
        std::string late;  // the first change not on disk in time
        for (int n = 0; n < changes && late.empty(); ++n) {
            bench->change(n);
            bench->queue().advance(store.changeEvery);
            // The newest change made at least kLongestWait ago.
            const int due = n - static_cast<int>(SaveSchedule::kLongestWait / store.changeEvery);
            if (due >= 0 && !bench->saved(due))
                late = "change " + std::to_string(due) + " is not on disk " +
                       std::to_string((n + 1 - due) * store.changeEvery) + " s after it was made";
        }
        EXPECT_EQ(late, "");
    }
}

// A change after a quiet moment waits for its store's quiet delay, on its
// own and after a run of changes whose saves the longest wait brought.
TEST(SaveScheduleTest, ASingleChangeWaitsForTheQuietDelay) {
    for (const Store& store : kStores) {
        for (const bool afterARun : {false, true}) {
            SCOPED_TRACE(std::string(store.name) + (afterARun ? ", after a run of changes" : ", on its own"));
            const auto bench = store.make();
            int n = 0;
            if (afterARun) {
                for (; n * store.changeEvery < 2 * SaveSchedule::kLongestWait; ++n) {
                    bench->change(n);
                    bench->queue().advance(store.changeEvery);
                }
                bench->queue().advance(store.quietDelay);
                ASSERT_TRUE(bench->saved(n - 1));
                bench->queue().advance(SaveSchedule::kLongestWait);
            }
            bench->change(n);
            bench->queue().advance(store.quietDelay - 0.01);
            EXPECT_FALSE(bench->saved(n)) << "saved before the quiet delay";
            bench->queue().advance(0.02);
            EXPECT_TRUE(bench->saved(n)) << "not saved once the quiet delay passed";
        }
    }
}

}  // namespace
