// The core of a snapshot cycle without the command line: every Claude Code
// session log under a HOME ingested into a fresh store (cold), the same again
// with nothing new (warm), and the 30-day analytics pass.
//
//   countwellIngestBench HOME [STORE_DIR]
//
// Run it on a HOME from generate-claude-home.py, pinned to one core
// (taskset -c 0). Prints MB/s of the cold pass, the warm pass and analytics
// times, and the peak resident memory of the process.

#include "countwell/tallyloom-core/analytics/AnalyticsSummary.h"
#include "countwell/tallyloom-core/analytics/Period.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/ingest/IngestDriver.h"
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

Pass ingestAll(UsageStore& store, const std::vector<fs::path>& files) {
    Pass pass;
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& file : files) {
        const IngestOutcome outcome = ingest::ingest_file(store, file, file.string(), ParserKind::claude_code_jsonl);
        switch (outcome.kind) {
        case IngestOutcome::Kind::ingested: ++pass.ingested; break;
        case IngestOutcome::Kind::unchanged: ++pass.unchanged; break;
        case IngestOutcome::Kind::failed:
            ++pass.failed;
            std::fprintf(stderr, "%s: %s\n", file.c_str(), outcome.message.c_str());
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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HOME [STORE_DIR]\n", argv[0]);
        return 2;
    }
    const fs::path projects = fs::path(argv[1]) / ".claude" / "projects";
    const fs::path storeDir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "countwell-ingest-bench";
    std::vector<fs::path> files;
    uint64_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(projects))
        if (entry.is_regular_file() && entry.path().extension() == ".jsonl") {
            files.push_back(entry.path());
            bytes += entry.file_size();
        }

    fs::create_directories(storeDir);
    for (const char* name : {"usage.db", "usage.db-wal", "usage.db-shm"}) fs::remove(storeDir / name);
    auto opened = open_usage_store(storeDir / "usage.db");
    if (!opened) {
        std::fprintf(stderr, "cannot open store: %s\n", opened.error().message.c_str());
        return 1;
    }
    UsageStore& store = **opened;
    const PricingTable table = PricingTable::load_bundled();

    const double mb = static_cast<double>(bytes) / 1048576.0;
    const Pass cold = ingestAll(store, files);
    std::printf("logs:      %.1f MB in %zu files\n", mb, files.size());
    std::printf("cold:      %.2f s, %.0f MB/s (%d ingested, %d failed)\n", cold.seconds, mb / cold.seconds,
                cold.ingested, cold.failed);
    const Pass warm = ingestAll(store, files);
    std::printf("warm:      %.0f ms for the checkpoint checks (%d unchanged)\n", warm.seconds * 1000, warm.unchanged);
    uint64_t events = 0;
    const double analytics = analyticsSeconds(store, table, events);
    std::printf("analytics: %.0f ms for %llu events in the 30-day window\n", analytics * 1000,
                static_cast<unsigned long long>(events));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS:  %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return cold.failed == 0 ? 0 : 1;
}
