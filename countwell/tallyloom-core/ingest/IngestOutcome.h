#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tallyloom {

// The result of ingesting one file.
struct IngestOutcome {
    enum class Kind : uint8_t { unchanged, failed, ingested };

    Kind kind = Kind::unchanged;
    std::string message;  // failed: the error that stopped the file
    std::vector<std::string> warnings;  // ingested: at most 100 texts (first 99 and the latest)
    uint64_t warning_count = 0;  // ingested: all warnings of all batches
    uint64_t items = 0;  // ingested: rows handed in by the reader over all batches

    static IngestOutcome unchanged() { return {}; }
    static IngestOutcome failed(std::string message) {
        IngestOutcome outcome;
        outcome.kind = Kind::failed;
        outcome.message = std::move(message);
        return outcome;
    }
    static IngestOutcome ingested(std::vector<std::string> warnings, uint64_t warningCount, uint64_t items) {
        IngestOutcome outcome;
        outcome.kind = Kind::ingested;
        outcome.warnings = std::move(warnings);
        outcome.warning_count = warningCount;
        outcome.items = items;
        return outcome;
    }
};

}  // namespace tallyloom
