#pragma once

// Reads one source file into the usage store: compares the file with its
// checkpoint, hands it to the reader of its kind, and writes each batch of
// the reader's output together with the moved checkpoint in one transaction.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/ingest/IngestOutcome.h"
#include "countwell/tallyloom-core/ingest/ParserKind.h"
#include "countwell/tallyloom-core/ingest/ParserOutput.h"
#include "countwell/tallyloom-core/sources/SourceFile.h"

struct stat;

namespace tallyloom {

class UsageStore;

namespace ingest {

// Size and modification time, following symbolic links.
Result<FileStat> file_size_and_mtime(const std::filesystem::path& path);
// The same from a status already read.
FileStat file_stat_of(const struct stat& status);

// One reader call: (path, start offset, state) -> one batch.
using Reader =
    std::function<Result<ParserOutput>(const std::filesystem::path& path, uint64_t start, const nlohmann::json& state)>;

// The reader that handles `kind`.
Reader reader_for(ParserKind kind);

// Ingests the file with identity `fileId` read by the reader of `kind`.
IngestOutcome ingest_file(UsageStore& store, const std::filesystem::path& path, const std::string& fileId,
                          ParserKind kind);

// The same with an explicit reader (tests drive the batch loop with it).
IngestOutcome ingest_file_with(UsageStore& store, const std::filesystem::path& path, const std::string& fileId,
                               ParserKind kind, const Reader& reader);

}  // namespace ingest

}  // namespace tallyloom
