#pragma once

// Where Korvid keeps its files, and the one routine by which every feature
// writes its JSON file.
//
// The support folder is $KORVID_SUPPORT_DIR when that is set (tests always set
// it), else $XDG_DATA_HOME/Korvid, else ~/.local/share/Korvid.

#include "Platform/AtomicFile.h"
#include "Platform/DateCoding.h"
#include "Platform/OwnSaves.h"
#include "Platform/OwnedFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace AppPaths {

inline constexpr const char* kSupportDirVariable = "KORVID_SUPPORT_DIR";

// The support folder. Does not create it.
std::filesystem::path support();

// The support folder with `name` appended, created with any missing parents.
// A creation error is ignored: the path is returned in every case.
std::filesystem::path directory(std::string_view name);

// Writes `data` to `destination` atomically through AtomicFile::write (parent
// folders created, `mode` as given there, e.g. 0600 for a file only the user
// may read). On failure logs "Write <file name> failed: <reason>" in the "app"
// category (once while the file keeps failing for that reason, and a line
// when it is written again: WriteFailures), leaves any previous file as it
// was, and returns false. The first
// write into a folder removes what earlier, killed writes left there
// (removeStaleTemporaries). Every file Korvid owns is written through here,
// or through writeStreamed below (stores through StoreFile); nothing here
// throws.
bool writeData(std::string_view data, const std::filesystem::path& destination,
               std::optional<mode_t> mode = std::nullopt);

// What writeStreamed hands its producer: the new file's bytes go in through
// write(), a piece at a time, in order.
class StreamedWrite {
public:
    StreamedWrite(const StreamedWrite&) = delete;
    StreamedWrite& operator=(const StreamedWrite&) = delete;

    void write(std::string_view bytes);
    // Gives the write up: the file is not replaced, and `reason` completes
    // the failure line.
    void fail(std::string reason);
    // Says that text which was not UTF-8 went out with U+FFFD in place of
    // the bad bytes (logged as writeJSON logs it).
    void mended() { mended_ = true; }
    // Whether more bytes are of use: false once a write failed or the
    // producer gave up. Past the size limit bytes are only counted (for the
    // failure line), and this stays true.
    bool goesOn() const { return !out_.failure() && reason_.empty(); }

private:
    friend bool writeStreamed(const std::filesystem::path&, const std::function<void(StreamedWrite&)>&,
                              std::optional<mode_t>, std::size_t);
    StreamedWrite(AtomicFile::Output& out, std::size_t maxBytes) : out_(out), maxBytes_(maxBytes) {}

    AtomicFile::Output& out_;
    std::size_t maxBytes_;
    std::size_t size_ = 0;
    std::string reason_;
    bool mended_ = false;
};

// Writes the file `produce` writes through its StreamedWrite, as it writes it
// (AtomicFile::writeStream): for files too large to hold whole as JSON or as
// bytes. Like writeData otherwise: atomic, parent folders created, `mode` as
// given, stale temporary files of the folder removed at its first write, one
// of Korvid's own saves (OwnSaves) from the start of the producer to the
// rename, nothing thrown. More than `maxBytes` bytes are not written: the
// failure line gives their number (OwnedFile::tooLarge), as writeJSON's does.
// On any failure (a write, the size, the producer giving up or throwing) the
// line "Write <file name> failed: <reason>" is logged, any previous file stays
// as it was, and the answer is false.
bool writeStreamed(const std::filesystem::path& destination, const std::function<void(StreamedWrite&)>& produce,
                   std::optional<mode_t> mode = std::nullopt,
                   std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// Moves a file of ours that cannot be read out of the way before anything
// replaces it: renames `file` to "<name>.unreadable-<seconds>" (a "-2", "-3",
// … suffix when that exists; OwnedFile::moveAside) and logs where it went, in
// the "app" category. Returns the new path, or none when the file could not
// be moved (logged as a failed write of `file`, logWriteFailure).
std::optional<std::filesystem::path> moveAsideUnreadable(const std::filesystem::path& file, int64_t secondsSince1970);

// Once per folder and process: removes the temporary files of writes that
// were killed before they finished (AtomicFile::removeStaleTemporaries).
void removeStaleTemporaries(const std::filesystem::path& folder);

// Logs the failure line of writeData/writeJSON (through WriteFailures: once
// while `destination` keeps failing for the same reason).
void logWriteFailure(const std::filesystem::path& destination, std::string_view reason);

// Logs, in the "app" category and at most once per file and process, that
// text for `destination` was not UTF-8 and went out with U+FFFD in place of
// the bad bytes: "<file name> held text that is not UTF-8: wrote U+FFFD in
// place of the bad bytes".
void logMendedText(const std::filesystem::path& destination);

// `json` as compact JSON; bytes that are not UTF-8 become U+FFFD, and
// `mended` says whether there were any. Throws what nlohmann's dump throws
// for any other reason.
template <typename Json>
std::string dumpMending(const Json& json, bool& mended) {
    mended = false;
    try {
        return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::type_error& e) {
        constexpr int kInvalidUtf8 = 316;
        if (e.id != kInvalidUtf8) throw;
    }
    mended = true;
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The JSON of `value`: its toJson() member when it has one, else nlohmann's
// conversion (to_json found by argument lookup).
template <typename T>
nlohmann::json encode(const T& value) {
    if constexpr (requires {
                      { value.toJson() } -> std::convertible_to<nlohmann::json>;
                  })
        return value.toJson();
    else
        return nlohmann::json(value);
}

// Writes `value` as compact JSON, dates as seconds since 1970, through
// writeData. Text that is not valid UTF-8 (which should have been mended
// where it entered) is written with U+FFFD in place of the bad bytes rather
// than failing the write, and logged (logMendedText). JSON longer than `maxBytes` is not written (the
// failure line gives its size), so that a store never writes a file it would
// refuse to read. It counts as one of Korvid's own saves (OwnSaves), the encoding
// included. The result says whether the file was written; callers that
// can lose nothing (notes at quit) check it, everyone else may ignore it.
template <typename T>
bool writeJSON(const T& value, const std::filesystem::path& destination, std::optional<mode_t> mode = std::nullopt,
               std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) {
    const OwnSaves::Scope saving;
    std::string data;
    bool mended = false;
    try {
        DateCoding::Scope dates(DateEncoding::secondsSince1970);
        if constexpr (std::is_same_v<T, nlohmann::ordered_json>)
            data = dumpMending(value, mended);  // keys in the order given
        else
            data = dumpMending(encode(value), mended);
    } catch (const std::exception& e) {
        logWriteFailure(destination, e.what());
        return false;
    }
    if (mended) logMendedText(destination);
    if (data.size() > maxBytes) {
        logWriteFailure(destination, OwnedFile::tooLarge(data.size(), maxBytes));
        return false;
    }
    return writeData(data, destination, mode);
}

}  // namespace AppPaths
