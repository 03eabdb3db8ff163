// The core of a snapshot cycle without the command line: every Claude Code
// session log under a HOME ingested into a fresh store (cold), the same again
// with nothing new (warm), the 30-day analytics pass, and closing the store
// (its last checkpoint).
//
//   countwellIngestBench HOME [STORE_DIR] [--threads N] [--queue ITEMS]
//
// Run it on a HOME from generate-claude-home.py, pinned with taskset to the
// cores to measure; --threads sets the reading threads (default: one per
// core; 1 reads on the writing thread), --queue the parsed items that may
// wait for the writer. Prints MB/s of the cold pass, the
// warm pass and analytics times, and the peak resident memory of the process.

#include "countwell/tallyloom-core/analytics/AnalyticsSummary.h"
#include "countwell/tallyloom-core/analytics/Period.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/ingest/IngestPipeline.h"
#include "countwell/tallyloom-core/pricing/PricingTable.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace tallyloom;
namespace fs = std::filesystem;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Pass {
    double seconds = 0;
    int ingested = 0, unchanged = 0, failed = 0;
};

Pass ingestAll(UsageStore& store, const std::vector<SourceFile>& files, unsigned threads, size_t queue) {
    Pass pass;
    const auto start = std::chrono::steady_clock::now();
    ingest::PipelineOptions options;
    options.threads = threads;
    if (queue) options.queued_item_limit = queue;
    const std::vector<IngestOutcome> outcomes = ingest::ingest_files(store, files, options);
    for (size_t i = 0; i < files.size(); ++i) {
        switch (outcomes[i].kind) {
        case IngestOutcome::Kind::ingested: ++pass.ingested; break;
        case IngestOutcome::Kind::unchanged: ++pass.unchanged; break;
        case IngestOutcome::Kind::failed:
            ++pass.failed;
            std::fprintf(stderr, "%s: %s\n", files[i].path.c_str(), outcomes[i].message.c_str());
            break;
        }
    }
    pass.seconds = secondsSince(start);
    return pass;
}

double analyticsSeconds(UsageStore& store, const PricingTable& table, uint64_t& events) {
    const auto start = std::chrono::steady_clock::now();
    const PeriodWindow window = period_window(Period::thirtyDays, TimeSupport::now_ms());
    auto summary = analytics_summary(store, table, window.from_ms, window.to_ms);
    events = summary ? summary->totals.events : 0;
    return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    unsigned threads = 0;
    size_t queue = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--threads" && i + 1 < argc)
            threads = unsigned(std::stoul(argv[++i]));
        else if (arg == "--queue" && i + 1 < argc)
            queue = std::stoul(argv[++i]);
        else
            positional.push_back(arg);
    }
    if (positional.empty()) {
        std::fprintf(stderr, "usage: %s HOME [STORE_DIR] [--threads N]\n", argv[0]);
        return 2;
    }
    const fs::path projects = fs::path(positional[0]) / ".claude" / "projects";
    const fs::path storeDir =
        positional.size() > 1 ? fs::path(positional[1]) : fs::temp_directory_path() / "countwell-ingest-bench";
    std::vector<SourceFile> files;
    uint64_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(projects))
        if (entry.is_regular_file() && entry.path().extension() == ".jsonl") {
            files.push_back(
                {entry.path(), entry.path().string(), SourceId::claude_code, ParserKind::claude_code_jsonl, {}});
            bytes += entry.file_size();
        }

    fs::create_directories(storeDir);
    for (const char* name : {"usage.db", "usage.db-wal", "usage.db-shm"}) fs::remove(storeDir / name);
    auto opened = open_usage_store(storeDir / "usage.db");
    if (!opened) {
        std::fprintf(stderr, "cannot open store: %s\n", opened.error().message.c_str());
        return 1;
    }
    std::unique_ptr<UsageStore> owned = std::move(opened).value();
    UsageStore& store = *owned;
    const PricingTable table = PricingTable::load_bundled();

    const double mb = static_cast<double>(bytes) / 1048576.0;
    const Pass cold = ingestAll(store, files, threads, queue);
    std::printf("logs:      %.1f MB in %zu files, %u reading threads\n", mb, files.size(),
                threads ? threads : ingest::usable_cores());
    std::printf("cold:      %.2f s, %.0f MB/s (%d ingested, %d failed)\n", cold.seconds, mb / cold.seconds,
                cold.ingested, cold.failed);
    const Pass warm = ingestAll(store, files, threads, queue);
    std::printf("warm:      %.0f ms for the checkpoint checks (%d unchanged)\n", warm.seconds * 1000, warm.unchanged);
    uint64_t events = 0;
    const double analytics = analyticsSeconds(store, table, events);
    std::printf("analytics: %.0f ms for %llu events in the 30-day window\n", analytics * 1000,
                static_cast<unsigned long long>(events));

    const auto closing = std::chrono::steady_clock::now();
    owned.reset();
    std::printf("close:     %.0f ms (the last checkpoint)\n", secondsSince(closing) * 1000);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS:  %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return cold.failed == 0 ? 0 : 1;
}
