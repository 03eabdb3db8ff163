// The clipboard section's search, one keystroke at a time, over a history of
// 250 entries of which ten are texts of 1,000,000 bytes: each keystroke
// searches the whole list again with the query typed so far. The index keeps
// every entry's folded texts, so only the first search folds
// (TypeQueryWithIndex, after a warm-up); FirstSearch shows the cost of that
// first fold; TypeQueryWithoutIndex folds on every keystroke.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF -DKORVID_BENCH=ON
//   cmake --build build/bench --target clipboardSearchBench && taskset -c 0 build/bench/bin/clipboardSearchBench

#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "Platform/Fake/FakePasteKeystrokes.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeSessionEvents.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Clipboard/ClipboardService.h"
#include "Services/Clipboard/PasteController.h"
#include "Services/Shell/AppPaths.h"
#include "Settings/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string words = "Grüße aus Köln, the quick brown fox jumps over the lazy dog ";

// The i-th entry of a history: its own id, one second older than the one before.
ClipboardEntry entryAt(int i) {
    ClipboardEntry entry;
    entry.id.bytes[0] = static_cast<std::uint8_t>(i);
    entry.id.bytes[1] = static_cast<std::uint8_t>(i >> 8);
    entry.copiedAt = Date::fromSecondsSince1970(1767225600.0 - i);
    return entry;
}

// `start` followed by the words again and again, `bytes` long.
std::string filled(std::string start, size_t bytes) {
    while (start.size() + words.size() <= bytes) start += words;
    start.resize(bytes, ' ');
    return start;
}

std::vector<ClipboardEntry> history() {
    std::vector<ClipboardEntry> list;
    for (int i = 0; i < 250; ++i) {
        ClipboardEntry entry = entryAt(i);
        if (i % 25 == 0) {
            entry.text = filled("", 1'000'000);
        } else if (i % 5 == 0) {
            entry.kind = ClipboardEntry::Kind::files;
            entry.filePaths = std::vector<std::string>{"/home/user/Documents/Report " + std::to_string(i) + ".pdf"};
        } else {
            entry.text = "Entry " + std::to_string(i) + ": " + words;
        }
        entry.isPinned = i % 40 == 7;
        entry.contentHash = std::to_string(i);
        list.push_back(std::move(entry));
    }
    return list;
}

const std::string kTyped = "report 12";

void TypeQueryWithIndex(benchmark::State& state) {
    const auto list = history();
    ClipboardSearchIndex index;
    benchmark::DoNotOptimize(index.search(list, "warm"));
    size_t at = 0;
    for (auto _ : state) {
        at = at % kTyped.size() + 1;
        benchmark::DoNotOptimize(index.search(list, kTyped.substr(0, at)));
    }
}
BENCHMARK(TypeQueryWithIndex)->Unit(benchmark::kMillisecond);

void FirstSearch(benchmark::State& state) {
    const auto list = history();
    for (auto _ : state) {
        ClipboardSearchIndex index;
        benchmark::DoNotOptimize(index.search(list, "r"));
    }
}
BENCHMARK(FirstSearch)->Unit(benchmark::kMillisecond);

void TypeQueryWithoutIndex(benchmark::State& state) {
    const auto list = history();
    size_t at = 0;
    for (auto _ : state) {
        at = at % kTyped.size() + 1;
        benchmark::DoNotOptimize(ClipboardSupport::search(list, kTyped.substr(0, at)));
    }
}
BENCHMARK(TypeQueryWithoutIndex)->Unit(benchmark::kMillisecond);

// 1,000 text entries of 40,000 bytes, one in fifty pinned.
std::vector<ClipboardEntry> longHistory() {
    std::vector<ClipboardEntry> list;
    for (int i = 0; i < 1000; ++i) {
        ClipboardEntry entry = entryAt(i);
        std::string text = filled("Note " + std::to_string(i) + ": ", 40'000);
        entry.contentHash = ClipboardSupport::hash({text});
        entry.text = std::move(text);
        entry.isPinned = i % 50 == 3;
        list.push_back(std::move(entry));
    }
    return list;
}

// The clipboard service over fakes, its support folder holding the long history.
class LongHistoryBench {
public:
    LongHistoryBench() {
        std::string pattern = (std::filesystem::temp_directory_path() / "clipboard-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        AppPaths::writeData(ClipboardEntry::listToJson(longHistory()).dump(), folder_ / "clipboard.json", 0600);
    }
    ~LongHistoryBench() {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    std::unique_ptr<ClipboardService> started() {
        auto service = std::make_unique<ClipboardService>(
            ClipboardService::Backends{queue_, settings_, pasteboard_, session_, paste_, [] { return false; },
                                       [] { return std::nullopt; }, folder_});
        service->start();
        return service;
    }
    // Runs the queue's work that is due now, the indexing's slices among it.
    void runDue() { queue_.runDue(); }

private:
    std::filesystem::path folder_;
    VirtualMainQueue queue_;
    FakeUserDefaults defaults_;
    SettingsStore settings_{defaults_, folder_};
    FakePasteboard pasteboard_;
    FakeSessionEvents session_;
    FakePasteKeystrokes keystrokes_;
    PasteController paste_{queue_, pasteboard_, keystrokes_};
};

// An opening shows the whole list (the empty query); the first letter searches it.
void OpenThenFirstQuery(benchmark::State& state, bool perOpening) {
    LongHistoryBench bench;
    auto service = bench.started();
    bench.runDue();
    const auto& list = service->entries().value();
    for (auto _ : state) {
        if (perOpening) {
            ClipboardSearchIndex index;
            benchmark::DoNotOptimize(index.search(list, ""));
            benchmark::DoNotOptimize(index.search(list, "r"));
        } else {
            benchmark::DoNotOptimize(service->search(""));
            benchmark::DoNotOptimize(service->search("r"));
        }
    }
}
BENCHMARK_CAPTURE(OpenThenFirstQuery, HistoryIndex, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenThenFirstQuery, IndexPerOpening, true)->Unit(benchmark::kMillisecond);

void StartWithLongHistory(benchmark::State& state) {
    LongHistoryBench bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.started());
}
BENCHMARK(StartWithLongHistory)->Unit(benchmark::kMillisecond);

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The slices the service folds after reading the history, each one turn of the main queue.
void IndexLongHistory(benchmark::State& state) {
    const auto list = longHistory();
    double longest = 0;
    int64_t slices = 0;
    for (auto _ : state) {
        ClipboardSearchIndex index;
        slices = 0;
        for (bool done = false; !done; ++slices) {
            const double begin = threadMilliseconds();
            done = index.foldMissing(list, ClipboardService::kIndexBytesPerTurn);
            longest = std::max(longest, threadMilliseconds() - begin);
        }
    }
    state.counters["slices"] = static_cast<double>(slices);
    state.counters["MaxSlice_ms"] = longest;
}
BENCHMARK(IndexLongHistory)->Unit(benchmark::kMillisecond);

// A history of many small copies: 200,000 texts of 250 bytes, folded a slice
// at a time as after reading it. Slices that scanned the list from its start
// each turn made this grow with the square of the entries.
void IndexManySmallEntries(benchmark::State& state) {
    std::vector<ClipboardEntry> list;
    for (int i = 0; i < 200'000; ++i) {
        ClipboardEntry entry = entryAt(i);
        entry.id.bytes[2] = static_cast<std::uint8_t>(i >> 16);
        std::string text = filled("Copy " + std::to_string(i) + ": ", 250);
        entry.contentHash = ClipboardSupport::hash({text});
        entry.text = std::move(text);
        list.push_back(std::move(entry));
    }
    int64_t slices = 0;
    for (auto _ : state) {
        ClipboardSearchIndex index;
        slices = 0;
        for (bool done = false; !done; ++slices) done = index.foldMissing(list, ClipboardService::kIndexBytesPerTurn);
    }
    state.counters["slices"] = static_cast<double>(slices);
}
BENCHMARK(IndexManySmallEntries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
