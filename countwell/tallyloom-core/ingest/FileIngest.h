#pragma once

// The steps of ingesting one file, shared by the one-file driver and the
// pipeline that reads files ahead on other threads: the plan (measure the
// file, look up its checkpoint, decide where to start), the reading side
// (which only needs the plan) and the writing side (which owns the store).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/ingest/IngestOutcome.h"
#include "countwell/tallyloom-core/ingest/ParserKind.h"
#include "countwell/tallyloom-core/ingest/ParserOutput.h"
#include "countwell/tallyloom-core/sources/SourceFile.h"

namespace tallyloom {

class UsageStore;

namespace ingest {

// What is known of a changed file before its first batch is read.
struct FilePlan {
    std::filesystem::path path;
    std::string file_id;
    ParserKind kind = ParserKind::claude_code_jsonl;
    std::string path_text;  // the checkpoint's key
    uint64_t size = 0;  // measured (with the write-ahead log for databases)
    int64_t mtime_ms = 0;
    bool compressed = false;
    bool whole_file = false;
    uint64_t start = 0;  // where the first batch starts
    nlohmann::json state;  // the reader's state at `start`
};

// Measures the file (unless `status` holds its size and time) and compares
// it with its checkpoint: an outcome (unchanged, or failed) when there is
// nothing to read, else the plan of the read.
std::variant<IngestOutcome, FilePlan> plan_file(UsageStore& store, const std::filesystem::path& path,
                                                const std::string& fileId, ParserKind kind,
                                                const std::optional<FileStat>& status);

// Whether another batch follows `batch`, which the reader returned for a
// read starting at `start`. Decided before anything of the batch is written.
bool continues_after(const FilePlan& plan, const ParserOutput& batch, uint64_t start);

// Writes the batches of one file in order, each with the moved checkpoint in
// one transaction, and keeps the file's warning list and item count.
class FileWriter {
public:
    FileWriter(UsageStore& store, const FilePlan& plan) : m_store(store), m_plan(plan) {}

    // Writes one batch; an error leaves the store as it was before it.
    Status write(ParserOutput& batch, bool more);

    IngestOutcome ingested() &&;

private:
    UsageStore& m_store;
    const FilePlan& m_plan;
    WarningList m_warnings;
    uint64_t m_items = 0;
};

}  // namespace ingest

}  // namespace tallyloom
