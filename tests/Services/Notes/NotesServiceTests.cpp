#include "Services/Notes/NotesService.h"

#include "Platform/Fake/FakeFilePanels.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/OwnFolders.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Notes/NotesModule.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class NotesServiceTest : public ::testing::Test {
protected:
    nlohmann::json stored() const { return nlohmann::json::parse(TempFolder::read(file)); }
    fs::file_time_type writtenAt() const { return fs::last_write_time(file); }

    TempFolder folder{"notes"};
    fs::path file = folder / "notes.json";
    VirtualMainQueue queue;
    FakeFilePanels panels;
};

TEST_F(NotesServiceTest, FirstStartHasOneEmptySelectedNoteWrittenAfterTheDelay) {
    NotesService notes(queue, file, &panels);
    ASSERT_EQ(notes.notes().value().size(), 1u);
    EXPECT_EQ(notes.selectedIndex(), 0u);
    EXPECT_EQ(notes.notes().value()[0].text, "");
    queue.advance(0.79);
    EXPECT_FALSE(fs::exists(file));
    queue.advance(0.02);
    const auto json = stored();
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["text"], "");
    EXPECT_EQ(json[0]["id"], notes.notes().value()[0].id.toString());
    EXPECT_DOUBLE_EQ(json[0]["updatedAt"].get<double>(), queue.now().secondsSince1970 - 0.81);
}

TEST_F(NotesServiceTest, ReadsNotesInOrderSelectsTheFirstAndKeepsThemAcrossRestarts) {
    {
        NotesService notes(queue, file, &panels);
        notes.update("first");
        notes.add();
        notes.update("second");
        EXPECT_EQ(notes.selectedIndex(), 1u);
        notes.flush();
    }
    const auto json = stored();
    ASSERT_EQ(json.size(), 2u);
    // Ids are written in upper case; reading takes either case.
    EXPECT_EQ(json[0]["id"].get<std::string>(), UUID::parse(json[0]["id"].get<std::string>())->toString());
    auto lowered = json;
    std::string id = lowered[1]["id"];
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lowered[1]["id"] = id;
    lowered[1]["extra"] = true;
    TempFolder::write(file, lowered.dump());

    NotesService again(queue, file, &panels);
    ASSERT_EQ(again.notes().value().size(), 2u);
    EXPECT_EQ(again.notes().value()[0].text, "first");
    EXPECT_EQ(again.notes().value()[1].text, "second");
    EXPECT_EQ(again.notes().value()[1].id.toString(), json[1]["id"]);
    EXPECT_EQ(again.selectedIndex(), 0u);  // the selection is not kept
}

TEST_F(NotesServiceTest, UnreadableFilesGiveOneEmptyNoteAndAreMovedAsideBeforeTheFirstWrite) {
    const char* contents[] = {
        "not json",
        R"({"id":"x"})",
        R"([{"text":"a","updatedAt":1}])",
        R"([{"id":"5B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30","text":7,"updatedAt":1}])",
        R"([{"id":"not-a-uuid","text":"a","updatedAt":1}])",
        R"([{"id":"5B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30","text":"a","updatedAt":"today"}])",
    };
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        fs::remove_all(folder.path());
        fs::create_directories(folder.path());
        TempFolder::write(file, content);
        LogCapture log;
        NotesService notes(queue, file, &panels);
        ASSERT_EQ(notes.notes().value().size(), 1u);
        EXPECT_EQ(notes.notes().value()[0].text, "");
        EXPECT_EQ(TempFolder::read(file), content);  // untouched until the first write
        notes.flush();
        const fs::path aside =
            folder / ("notes.json.unreadable-" + std::to_string(static_cast<int64_t>(queue.now().secondsSince1970)));
        EXPECT_EQ(TempFolder::read(aside), content);
        EXPECT_EQ(stored().size(), 1u);
        ASSERT_FALSE(log.messages("app").empty());
        EXPECT_NE(log.messages("app").back().find("moved it to notes.json.unreadable-"), std::string::npos);
        notes.flush();  // moved once only
        EXPECT_EQ(TempFolder::read(aside), content);
    }
}

TEST_F(NotesServiceTest, AnEmptyArrayGivesOneEmptyNoteAndIsNotMovedAside) {
    TempFolder::write(file, "[]");
    NotesService notes(queue, file, &panels);
    EXPECT_EQ(notes.notes().value().size(), 1u);
    notes.flush();
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(NotesServiceTest, AddAndDeleteKeepTheSelectionAsDesigned) {
    NotesService notes(queue, file, &panels);
    notes.add();
    notes.add();
    ASSERT_EQ(notes.notes().value().size(), 3u);
    EXPECT_EQ(notes.selectedIndex(), 2u);
    const auto ids = [&] {
        std::vector<UUID> list;
        for (const auto& n : notes.notes().value()) list.push_back(n.id);
        return list;
    };
    const auto before = ids();

    // Deleting a note that is not selected keeps the selection.
    notes.select(before[1]);
    notes.deleteNote(before[0]);
    EXPECT_EQ(notes.selectedID().value(), before[1]);
    // Deleting the selected note selects the last one, not a neighbour.
    notes.add();
    notes.select(before[1]);
    notes.deleteNote(before[1]);
    EXPECT_EQ(notes.selectedIndex(), notes.notes().value().size() - 1);
    EXPECT_EQ(notes.notes().value().size(), 2u);
    // Deleting an id that is not there still saves.
    notes.flush();
    const auto writtenBefore = TempFolder::read(file);
    notes.deleteNote(UUID{});
    queue.advance(0.8);
    EXPECT_EQ(TempFolder::read(file), writtenBefore);
    EXPECT_EQ(queue.pendingCount(), 0);

    // Deleting every note leaves one new empty note, selected.
    for (const auto& id : ids()) notes.deleteNote(id);
    ASSERT_EQ(notes.notes().value().size(), 1u);
    EXPECT_EQ(notes.selectedIndex(), 0u);
    for (const auto& old : before) EXPECT_NE(notes.notes().value()[0].id, old);
}

TEST_F(NotesServiceTest, UpdatesDebounceIntoOneWriteAfterTheLastAndSameTextChangesNothing) {
    NotesService notes(queue, file, &panels);
    queue.advance(1);
    ASSERT_TRUE(fs::exists(file));
    fs::remove(file);

    // Updates 0.5 s apart for 3.5 s, within SaveSchedule::kLongestWait of the first.
    for (int i = 0; i < 8; ++i) {
        notes.update("draft " + std::to_string(i));
        queue.advance(0.5);
        EXPECT_FALSE(fs::exists(file)) << "written after update " << i;
    }
    queue.advance(0.29);
    EXPECT_FALSE(fs::exists(file));
    queue.advance(0.01);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(stored()[0]["text"], "draft 7");
    EXPECT_EQ(queue.pendingCount(), 0);

    const Date changed = notes.notes().value()[0].updatedAt;
    queue.advance(5);
    notes.update("draft 7");
    EXPECT_EQ(notes.notes().value()[0].updatedAt, changed);
    EXPECT_EQ(queue.pendingCount(), 0);

    // Nothing selected: nothing changes.
    notes.select(std::nullopt);
    notes.update("lost");
    EXPECT_EQ(notes.notes().value()[0].text, "draft 7");
}

TEST_F(NotesServiceTest, FlushWritesAtOnceAndCancelsThePendingSave) {
    NotesService notes(queue, file, &panels);
    notes.update("now");
    EXPECT_TRUE(notes.flush());
    EXPECT_EQ(stored()[0]["text"], "now");
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST_F(NotesServiceTest, LeavingTheIslandFlushesTheModulesNotes) {
    NotesService notes(queue, file, &panels);
    notes.update("kept");
    NotesModule module(notes);
    module.setActive(true);
    EXPECT_FALSE(fs::exists(file));
    module.setActive(false);
    EXPECT_EQ(stored()[0]["text"], "kept");
}

TEST_F(NotesServiceTest, AFailedWriteIsLoggedAndTheNotesStayForTheNextWrite) {
    const fs::path blocked = folder / "blocked";
    TempFolder::write(blocked, "a file where the folder should be");
    NotesService notes(queue, blocked / "notes.json", &panels);
    notes.update("safe");
    LogCapture log;
    EXPECT_FALSE(notes.flush());
    ASSERT_EQ(log.messages("app").size(), 1u);
    EXPECT_EQ(log.messages("app")[0].rfind("Write notes.json failed: ", 0), 0u);
    EXPECT_EQ(notes.notes().value()[0].text, "safe");
}

TEST_F(NotesServiceTest, ExportProposesTheFileNameHoldsTheIslandOpenAndWritesTheText) {
    NotesService notes(queue, file, &panels);
    notes.update("# a/b:c\nbody");
    const auto note = notes.notes().value()[0];

    bool heldWhileShown = false;
    panels.whileShown = [&] { heldWhileShown = IslandInteraction::shared().count(CloseBlocker::popover) > 0; };
    panels.saveAnswer = folder / "out" / "export.md";
    notes.exportNote(note);
    EXPECT_TRUE(heldWhileShown);
    EXPECT_FALSE(IslandInteraction::shared().count(CloseBlocker::popover) > 0);
    EXPECT_EQ(panels.lastProposedName, "a-b-c.md");
    EXPECT_EQ(panels.lastExtension, "md");
    EXPECT_EQ(TempFolder::read(folder / "out" / "export.md"), "# a/b:c\nbody");
    EXPECT_FALSE(notes.exportError().value());

    // Cancelled: nothing written.
    panels.saveAnswer.reset();
    notes.exportNote(note);
    EXPECT_EQ(panels.saveShown, 2);

    // A failed write is logged and published.
    TempFolder::write(folder / "plain", "x");
    panels.saveAnswer = folder / "plain" / "note.md";
    LogCapture log;
    notes.exportNote(note);
    ASSERT_TRUE(notes.exportError().value());
    EXPECT_EQ(notes.exportError().value()->rfind("Write note.md failed: ", 0), 0u);
    ASSERT_EQ(log.messages("app").size(), 1u);
    EXPECT_EQ(log.messages("app")[0], *notes.exportError().value());
}

// A panel that answers with a file in Korvid's own folders (the support
// folder's lock file): nothing is written there, and the notes say why.
TEST_F(NotesServiceTest, ExportRefusesAFileInKorvidsOwnFoldersAndSaysSo) {
    const fs::path support = folder / "support";
    const fs::path lock = support / "Korvid.lock";
    TempFolder::write(lock, "1234 5678\n");
    struct stat before {};
    ASSERT_EQ(::stat(lock.c_str(), &before), 0);
    OwnFolders::set({support});
    NotesService notes(queue, file, &panels);
    notes.update("# Shopping\nmilk");

    panels.saveAnswer = lock;
    notes.exportNote(notes.notes().value()[0]);
    struct stat after {};
    ASSERT_EQ(::stat(lock.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the lock file was replaced";
    EXPECT_EQ(TempFolder::read(lock), "1234 5678\n");
    EXPECT_EQ(notes.exportError().value(), std::optional<std::string>(OwnFolders::kRefusal));

    // The next export elsewhere goes ahead and clears the message.
    panels.saveAnswer = folder / "Shopping.md";
    notes.exportNote(notes.notes().value()[0]);
    OwnFolders::set({});
    EXPECT_EQ(TempFolder::read(folder / "Shopping.md"), "# Shopping\nmilk");
    EXPECT_FALSE(notes.exportError().value());
}

}  // namespace
