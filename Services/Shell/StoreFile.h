#pragma once

// The one file a store keeps its data in (shelf.json, notes.json, …), read
// and written only through here, so that every store treats the user's
// bytes alike:
//
// - Reading never throws and never blocks: a missing file reads as nothing,
//   quietly. A folder or anything else in the file's place, a file that
//   cannot be opened, one larger than the store's size limit, and one that
//   is not JSON (or not the store's JSON: reject()) are logged in one line
//   that names the file, says why, and says what the store does instead.
//   Such a file is kept: just before the store's first write would replace
//   it, it is moved aside with a numbered name
//   (AppPaths::moveAsideUnreadable), and while it cannot be moved nothing is
//   written over it.
// - Writing goes through AppPaths::writeJSON, which never throws. JSON over
//   the size limit is not written (logged): the store never leaves a file
//   that it would refuse at the next start, and the last one stays.
//
//   StoreFile file(support / "notes.json", StoreFile::kSmall);
//   if (auto json = file.read("the notes start empty")) … decode, else file.reject(why, …)
//   file.write(list, queue.now());

#include "IslandCore/Foundation/Date.h"
#include "Services/Shell/AppPaths.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

class StoreFile {
public:
    // Size limits: a file above its store's limit is refused (logged, kept).
    static constexpr std::size_t kSmall = 4u << 20;  // lists and text the user types: pins, profiles, clients, notes
    static constexpr std::size_t kMedium = 32u << 20;  // what the user drops: the shelf
    // No limit, for a store whose own rules bound what it keeps and whose
    // file is streamed both ways (readStream, AppPaths::writeStreamed): the
    // clipboard history, bounded by its entry limit and the size of one copy.
    // Whatever it writes, it reads back.
    static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

    StoreFile(std::filesystem::path file, std::size_t sizeLimit, std::optional<mode_t> mode = std::nullopt);

    const std::filesystem::path& path() const { return file_; }
    std::size_t sizeLimit() const { return sizeLimit_; }

    // The file's JSON. None when it is missing (nothing logged) or cannot be
    // used; then `instead` ("the notes start empty") completes the log line.
    std::optional<nlohmann::json> read(std::string_view instead);
    // The file's JSON handed to `sax` (nlohmann's SAX interface) while it is
    // read, kStreamChunk bytes at a time: neither the file nor a tree of it
    // is ever held whole. For stores too large for read(). Missing and
    // unusable files, invalid JSON (the whole file is parsed unless `sax`
    // stops; `sax` hears the parse error too) and empty files are treated as
    // read() treats them. `sax` answering false stops the read with
    // `refused`; the caller then says why through reject(). Safe on another
    // thread, as long as nothing else uses this object meanwhile.
    // `*cancelled` is looked at before each chunk and each event; once set,
    // the read stops there, wherever the parser is (inside a string as
    // between values): `cancelled`, with no further event for `sax`, nothing
    // logged, and the file neither kept nor touched. A cancelled read never
    // makes the parser meet an early end of input, so it quotes none of the
    // bytes it holds in a parse error (only invalid bytes in the chunk taken
    // before the cancel can still cause one). `chunkRead` is told the number
    // (from 1) of each chunk as it is taken.
    enum class StreamOutcome { parsed, missing, unusable, refused, cancelled };
    static constexpr std::size_t kStreamChunk = 1u << 20;
    StreamOutcome readStream(std::string_view instead, nlohmann::json::json_sax_t& sax,
                             const std::atomic<bool>* cancelled = nullptr,
                             const std::function<void(std::size_t)>& chunkRead = {},
                             std::size_t chunkBytes = kStreamChunk);
    // The JSON that read() gave does not decode as the store's data: logged
    // and kept like a file that could not be read.
    void reject(std::string_view why, std::string_view instead);

    // Replaces the file with `value` (see AppPaths::writeJSON) after moving a
    // kept file aside; `now` stamps the kept copy's name. False when nothing
    // was written (logged), also when the JSON is over the size limit.
    template <typename T>
    bool write(const T& value, Date now) {
        if (!moveKeptFileAside(now)) return false;
        return AppPaths::writeJSON(value, file_, mode_, sizeLimit_);
    }

    // Whether a file that could not be used still waits to be moved aside.
    bool keepsUnusableFile() const { return keep_; }
    // Moves such a file aside now rather than at the first write; true when
    // none is left in the way.
    bool moveKeptFileAside(Date now);

private:
    std::filesystem::path file_;
    std::size_t sizeLimit_;
    std::optional<mode_t> mode_;
    bool keep_ = false;
};
