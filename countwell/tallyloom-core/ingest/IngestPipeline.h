#pragma once

// Ingests a list of files with the readers running ahead on a small pool of
// threads. The calling thread stays the only one that touches the store: it
// measures every file (or takes the status discovery read) and looks up its
// checkpoint first, then applies the
// parsed batches strictly in list order, one transaction per batch with the
// moved checkpoint, exactly as ingest_file would one file after the other.
// So the store after the run, and after an interruption at any point, is
// what the one-file driver leaves; only the time the readers take overlaps.

#include <functional>
#include <string_view>
#include <vector>

#include "countwell/tallyloom-core/ingest/IngestDriver.h"
#include "countwell/tallyloom-core/ingest/IngestOutcome.h"
#include "countwell/tallyloom-core/sources/SourceFile.h"

namespace tallyloom {

class UsageStore;

namespace ingest {

// The failure text of a file whose reading or writing threw.
constexpr std::string_view kParserStopped = "the parser stopped on unexpected data";

struct PipelineOptions {
    // Reading threads; 0 means one per core this process may run on. With
    // one, files are read on the calling thread between their writes.
    unsigned threads = 0;
    // Parsed items (rows, deletes and warnings) that may wait for the writer
    // across all files; the file being written may always hand over its next
    // batches, so the writer never waits for room.
    size_t queued_item_limit = 10000;
    // The reader of each kind (tests replace it); empty means reader_for.
    std::function<Reader(ParserKind)> reader_for;
    // Called once, after every file was measured and before the first batch
    // is read or written, when at least one file changed.
    std::function<void()> before_writing;
};

// The cores this process may run on (at least 1).
unsigned usable_cores();

// One outcome per file, in the order of `files`.
std::vector<IngestOutcome> ingest_files(UsageStore& store, const std::vector<SourceFile>& files,
                                        const PipelineOptions& options = {});

}  // namespace ingest

}  // namespace tallyloom
