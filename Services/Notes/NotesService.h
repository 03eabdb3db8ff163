#pragma once

// The user's notes: Markdown texts in tab order, one of them selected for
// editing. Loaded from notes.json in the support folder when the service is
// made; written back 0.8 s after the last change (typing without a pause is
// written every SaveSchedule::kLongestWait seconds all the same), and at once
// on flush() (the section leaving the island, the full view closing, quit).
// A write that failed is made again by itself (SaveRetry), at flush() and
// once more when the service goes. Main queue only.
//
// An editor hands its changes over as edits (edit()), which change the
// note's text in place: typing costs about the edit, not the note.
//
//   NotesService notes(queue, NotesService::defaultFile(), panels);
//   notes.add();
//   notes.update("# Groceries\nmilk");
//   notes.edit(notes.selectedNote()->id, 11, 0, "s");   // "# Groceries\nmilks"

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/UUID.h"
#include "IslandCore/Notes/NotesSupport.h"
#include "Platform/AliveToken.h"
#include "Platform/Published.h"
#include "Services/Shell/SaveRetry.h"
#include "Services/Shell/SaveSchedule.h"
#include "Services/Shell/StoreFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FilePanels;
class MainQueue;

class NotesService {
public:
    struct Note {
        UUID id;
        std::string text;
        Date updatedAt;
        friend bool operator==(const Note&, const Note&) = default;

        nlohmann::json toJson() const;
        // None unless "id" (a UUID), "text" (a string) and "updatedAt" (a number) are all there.
        static std::optional<Note> fromJson(const nlohmann::json& json);
    };

    static constexpr double kSaveDelay = 0.8;
    static constexpr const char* kFileName = "notes.json";
    static constexpr std::size_t kSizeLimit = StoreFile::kSmall;

    // notes.json in the support folder.
    static std::filesystem::path defaultFile();

    // Reads `file`. A missing file gives one empty note; a file that cannot be
    // used (a folder in its place, unreadable, over kSizeLimit, not notes)
    // also does, and is kept (StoreFile: logged, moved aside before the first write).
    // `panels` asks where an exported note goes (none: export does nothing).
    NotesService(MainQueue& queue, std::filesystem::path file, FilePanels* panels = nullptr);
    ~NotesService();
    NotesService(const NotesService&) = delete;
    NotesService& operator=(const NotesService&) = delete;

    // Announced at every change, typing included (changed in place then).
    const Published<std::vector<Note>>& notes() const { return notes_; }
    const Published<std::optional<UUID>>& selectedID() const { return selectedID_; }
    // Selecting does not save.
    void select(std::optional<UUID> id) { selectedID_.set(id); }
    // Index of the selected note, none when nothing or nothing listed is selected.
    std::optional<size_t> selectedIndex() const;
    const Note* selectedNote() const;

    // Appends a new empty note and selects it.
    void add();
    // Removes the notes with `id`; one new empty note when none is left; the
    // last note is selected when the selected one went.
    void deleteNote(const UUID& id);
    // Replaces the selected note's text (and its change time) unless it is the same.
    void update(const std::string& text);
    // Replaces `removed` UTF-16 code units at `position` (UTF-16 code units
    // from the start, as text editors count) of note `id`'s text with
    // `inserted`, in place, and sets its change time; a range past the end
    // ends at the end. The cost follows the edit and its distance from the
    // previous edit of the same note, not the note's length. Nothing happens
    // for an unknown note or an edit that changes nothing.
    void edit(const UUID& id, std::size_t position, std::size_t removed, std::string_view inserted);
    // Counts the changes of notes' texts (update() and edit()): a view that
    // knows the count after its own last edit knows whether it still shows
    // the text.
    std::int64_t textRevision() const { return textRevision_; }
    // Writes notes.json now (cancelling the pending save); false when the
    // write failed (logged; made again by itself, SaveRetry).
    bool flush();
    // Lets the user choose where `note`'s text is saved as a Markdown file
    // and writes it there, holding the island open while the panel is up.
    // A failed write is logged and published in exportError(); a file in
    // Korvid's own folders (OwnFolders) is not written, and exportError()
    // says OwnFolders::kRefusal.
    void exportNote(const Note& note);
    // The last export failure ("Write … failed: …", or the refusal), cleared by the next export.
    const Published<std::optional<std::string>>& exportError() const { return exportError_; }

    const std::filesystem::path& file() const { return store_.path(); }

private:
    void assign(std::vector<Note> notes);
    void scheduleSave();
    Note makeNote() const;

    MainQueue& queue_;
    StoreFile store_;
    FilePanels* panels_;
    Published<std::vector<Note>> notes_;
    Published<std::optional<UUID>> selectedID_;
    Published<std::optional<std::string>> exportError_;
    std::int64_t textRevision_ = 0;
    // Where the last edit ended, valid while no other change came between.
    struct EditPoint {
        UUID id;
        std::int64_t revision = 0;
        NotesSupport::TextPoint end;
    };
    std::optional<EditPoint> lastEdit_;
    SaveSchedule saveWork_;
    SaveRetry saveRetry_;
    AliveToken alive_;
};
