#include "Services/Notes/NotesService.h"

#include "IslandCore/Notes/NotesSupport.h"
#include "IslandCore/Island/CloseBlocker.h"
#include "Platform/Cancellable.h"
#include "Platform/FilePanels.h"
#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/OwnFolders.h"
#include "Platform/RandomUUID.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Shell/AppPaths.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

nlohmann::json NotesService::Note::toJson() const {
    return {{"id", id.toString()}, {"text", text}, {"updatedAt", updatedAt.secondsSince1970}};
}

std::optional<NotesService::Note> NotesService::Note::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto id = json.find("id");
    const auto text = json.find("text");
    const auto updatedAt = json.find("updatedAt");
    if (id == json.end() || text == json.end() || updatedAt == json.end()) return std::nullopt;
    if (!id->is_string() || !text->is_string() || !updatedAt->is_number()) return std::nullopt;
    auto uuid = UUID::parse(id->get<std::string>());
    if (!uuid) return std::nullopt;
    return Note{*uuid, text->get<std::string>(), Date::fromSecondsSince1970(updatedAt->get<double>())};
}

fs::path NotesService::defaultFile() { return AppPaths::support() / kFileName; }

namespace {

// The notes in `json`; none when any element is not a note.
std::optional<std::vector<NotesService::Note>> decodeNotes(const nlohmann::json& json) {
    if (!json.is_array()) return std::nullopt;
    std::vector<NotesService::Note> notes;
    for (const auto& element : json) {
        auto note = NotesService::Note::fromJson(element);
        if (!note) return std::nullopt;
        notes.push_back(std::move(*note));
    }
    return notes;
}

}  // namespace

NotesService::NotesService(MainQueue& queue, fs::path file, FilePanels* panels)
    : queue_(queue), store_(std::move(file), kSizeLimit), panels_(panels) {
    constexpr std::string_view instead = "the notes start with one empty note";
    std::vector<Note> loaded;
    if (auto json = store_.read(instead)) {
        if (auto notes = decodeNotes(*json))
            loaded = std::move(*notes);
        else
            store_.reject("not a list of notes", instead);
    }
    if (loaded.empty()) loaded.push_back(makeNote());
    assign(std::move(loaded));
    selectedID_.set(notes_.value().front().id);
}

NotesService::~NotesService() {
    saveWork_.cancel();
    // A write that failed is tried once more.
    saveRetry_.flush();
}

NotesService::Note NotesService::makeNote() const { return Note{randomUUID(), std::string(), queue_.now()}; }

std::optional<size_t> NotesService::selectedIndex() const {
    const auto& selected = selectedID_.value();
    if (!selected) return std::nullopt;
    const auto& list = notes_.value();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == *selected) return i;
    return std::nullopt;
}

const NotesService::Note* NotesService::selectedNote() const {
    const auto index = selectedIndex();
    return index ? &notes_.value()[*index] : nullptr;
}

void NotesService::assign(std::vector<Note> notes) {
    notes_.set(std::move(notes));
    scheduleSave();
}

void NotesService::scheduleSave() {
    AliveToken::Guard alive = alive_.guard();
    saveWork_.changed(queue_, kSaveDelay, [this, alive] {
        if (alive) flush();
    });
}

void NotesService::add() {
    std::vector<Note> list = notes_.value();
    Note note = makeNote();
    const UUID id = note.id;
    list.push_back(std::move(note));
    assign(std::move(list));
    selectedID_.set(id);
}

void NotesService::deleteNote(const UUID& id) {
    std::vector<Note> list = notes_.value();
    std::erase_if(list, [&id](const Note& note) { return note.id == id; });
    assign(std::move(list));
    if (notes_.value().empty()) assign({makeNote()});
    if (!selectedIndex()) selectedID_.set(notes_.value().back().id);
}

void NotesService::update(const std::string& text) {
    const auto index = selectedIndex();
    if (!index || notes_.value()[*index].text == text) return;
    std::vector<Note> list = notes_.value();
    list[*index].text = text;
    list[*index].updatedAt = queue_.now();
    ++textRevision_;
    assign(std::move(list));
}

void NotesService::edit(const UUID& id, std::size_t position, std::size_t removed, std::string_view inserted) {
    const auto& list = notes_.value();
    const auto found = std::find_if(list.begin(), list.end(), [&id](const Note& note) { return note.id == id; });
    if (found == list.end()) return;
    const std::size_t index = static_cast<std::size_t>(found - list.begin());
    const std::string& text = found->text;
    NotesSupport::TextPoint from;
    if (lastEdit_ && lastEdit_->id == id && lastEdit_->revision == textRevision_) from = lastEdit_->end;
    const NotesSupport::TextPoint start = NotesSupport::pointAtUnits(text, from, position);
    const std::size_t endUnits =
        removed > static_cast<std::size_t>(-1) - position ? static_cast<std::size_t>(-1) : position + removed;
    const NotesSupport::TextPoint end = NotesSupport::pointAtUnits(text, start, endUnits);
    if (std::string_view(text).substr(start.byte, end.byte - start.byte) == inserted) return;
    ++textRevision_;
    const Date now = queue_.now();
    notes_.modify([&](std::vector<Note>& notes) {
        Note& note = notes[index];
        note.text.replace(start.byte, end.byte - start.byte, inserted);
        note.updatedAt = now;
    });
    lastEdit_ =
        EditPoint{id, textRevision_, {start.byte + inserted.size(), start.units + NotesSupport::utf16Length(inserted)}};
    scheduleSave();
}

bool NotesService::flush() {
    saveWork_.cancel();
    nlohmann::json array = nlohmann::json::array();
    for (const Note& note : notes_.value()) array.push_back(note.toJson());
    // The retry dies with the service.
    return saveRetry_.saved(store_.write(array, queue_.now()), queue_, [this] { flush(); });
}

void NotesService::exportNote(const Note& note) {
    if (!panels_) return;
    std::optional<fs::path> destination;
    {
        Cancellable hold = IslandInteraction::shared().hold(CloseBlocker::popover);
        destination = panels_->chooseSaveLocation(NotesSupport::exportFileName(note.text), "md");
    }
    if (!destination) return;
    // A panel that let such a file through must not replace the lock file, a store or the settings.
    if (OwnFolders::holds(*destination)) {
        exportError_.set(std::string(OwnFolders::kRefusal));
        return;
    }
    exportError_.set(std::nullopt);
    if (const std::error_code error = AtomicFile::write(*destination, note.text)) {
        AppPaths::logWriteFailure(*destination, error.message());
        exportError_.set("Write " + destination->filename().string() + " failed: " + error.message());
    }
}
