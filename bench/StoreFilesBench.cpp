// What the stores' size limits bound: reading a store file at its limit on
// the main thread at start (notes.json, 4 MB in one note), writing it at
// quit, refusing a file over the limit (200 MB), and the clipboard history
// at its limit (256 MB), which is read on a thread of the service's own:
// how long until it arrives, and how long quitting waits when it quits in the
// middle of that read; and a history of one 200 MB text, where the reader is
// inside one string all the time: how long quitting waits there, and the
// longest the reader goes without looking at the cancel flag.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF -DKORVID_BENCH=ON
//   cmake --build build/bench --target storeFilesBench && taskset -c 0 build/bench/bin/storeFilesBench

#include "IslandCore/Clipboard/ClipboardEntry.h"
#include "IslandCore/Clipboard/ClipboardHistoryParser.h"
#include "Platform/Fake/FakePasteKeystrokes.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeSessionEvents.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Clipboard/ClipboardService.h"
#include "Services/Clipboard/PasteController.h"
#include "Services/Notes/NotesService.h"
#include "Services/Shell/StoreFile.h"
#include "Settings/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path benchFolder() {
    const fs::path folder = fs::temp_directory_path() / ("korvid-store-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

std::string text(std::size_t bytes) {
    const std::string words = "Grüße aus Köln, the quick brown fox jumps over the lazy dog\n";
    std::string out;
    out.reserve(bytes);
    while (out.size() + words.size() <= bytes) out += words;
    return out;
}

// notes.json with one note just under the limit.
fs::path notesAtLimit() {
    static const fs::path file = [] {
        const fs::path f = benchFolder() / "limit" / "notes.json";
        fs::create_directories(f.parent_path());
        nlohmann::json note = {{"id", "5B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30"},
                               {"text", text(NotesService::kSizeLimit / 16 * 15)},  // each "\n" is written as two bytes
                               {"updatedAt", 1767225600}};
        const std::string json = nlohmann::json::array({note}).dump();
        if (json.size() > NotesService::kSizeLimit) std::abort();  // it would be refused, not read
        std::ofstream(f) << json;
        return f;
    }();
    return file;
}

void NotesReadAtTheLimit(benchmark::State& state) {
    VirtualMainQueue queue;
    for (auto _ : state) {
        NotesService notes(queue, notesAtLimit());
        benchmark::DoNotOptimize(notes.notes().value().front().text.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(notesAtLimit())));
}
BENCHMARK(NotesReadAtTheLimit)->Unit(benchmark::kMillisecond)->UseRealTime();

void NotesWrittenAtQuitAtTheLimit(benchmark::State& state) {
    VirtualMainQueue queue;
    const fs::path copy = benchFolder() / "quit" / "notes.json";
    fs::create_directories(copy.parent_path());
    fs::copy_file(notesAtLimit(), copy, fs::copy_options::overwrite_existing);
    NotesService notes(queue, copy);
    for (auto _ : state) benchmark::DoNotOptimize(notes.flush());
}
BENCHMARK(NotesWrittenAtQuitAtTheLimit)->Unit(benchmark::kMillisecond)->UseRealTime();

void NotesRefusedOverTheLimit(benchmark::State& state) {
    VirtualMainQueue queue;
    const fs::path file = benchFolder() / "huge" / "notes.json";
    fs::create_directories(file.parent_path());
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(file) << "[";
        fs::resize_file(file, 200u << 20);  // sparse: as large as 200 MB of notes
        state.ResumeTiming();
        NotesService notes(queue, file);
        benchmark::DoNotOptimize(notes.notes().value().size());
    }
}
BENCHMARK(NotesRefusedOverTheLimit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A clipboard service reading its history on its own thread, as the application runs it.
struct Clipboard {
    explicit Clipboard(const fs::path& support)
        : settings(defaults, support),
          paste(queue, pasteboard, keystrokes),
          service({queue, settings, pasteboard, session, paste, [] { return false; },
                   [] { return std::optional<std::string>(); }, support, /*loadInBackground=*/true}) {}
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings;
    FakePasteboard pasteboard;
    FakeSessionEvents session;
    FakePasteKeystrokes keystrokes;
    PasteController paste;
    ClipboardService service;
};

// clipboard.json at the limit: 250 entries of about 1 MB.
fs::path historyAtLimit() {
    static const fs::path folder = [] {
        const fs::path f = benchFolder() / "clipboard";
        fs::create_directories(f);
        std::vector<ClipboardEntry> entries;
        const std::string big = text(1'000'000);
        for (int i = 0; i < 250; ++i) {
            ClipboardEntry entry;
            entry.id.bytes[0] = static_cast<std::uint8_t>(i);
            entry.id.bytes[1] = 1;
            entry.copiedAt = Date::fromSecondsSince1970(1767225600.0 - i);
            entry.text = big + std::to_string(i);
            entry.contentHash = std::to_string(i);
            entries.push_back(std::move(entry));
        }
        std::ofstream(f / "clipboard.json") << ClipboardEntry::listToJson(entries).dump();
        return f;
    }();
    return folder;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ClipboardHistoryArrivesAtTheLimit(benchmark::State& state) {
    const fs::path support = historyAtLimit();
    for (auto _ : state) {
        Clipboard clipboard(support);
        const auto start = std::chrono::steady_clock::now();
        clipboard.service.start();
        while (!clipboard.service.isLoaded()) {
            clipboard.queue.runDue();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.SetIterationTime(secondsSince(start));
        benchmark::DoNotOptimize(clipboard.service.entries().value().size());
    }
}
BENCHMARK(ClipboardHistoryArrivesAtTheLimit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Quit 50 ms into that read: the section stops and the service goes.
void ClipboardQuitWhileReading(benchmark::State& state) {
    const fs::path support = historyAtLimit();
    for (auto _ : state) {
        auto clipboard = std::make_unique<Clipboard>(support);
        clipboard->service.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto start = std::chrono::steady_clock::now();
        clipboard->service.stop();
        clipboard.reset();
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(ClipboardQuitWhileReading)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// clipboard.json of one entry whose text is 200 MB.
fs::path historyOfOneHugeText() {
    static const fs::path folder = [] {
        const fs::path f = benchFolder() / "one-text";
        fs::create_directories(f);
        ClipboardEntry entry;
        entry.id.bytes[0] = 1;
        entry.copiedAt = Date::fromSecondsSince1970(1767225600.0);
        entry.text = text(200'000'000);
        entry.contentHash = "h";
        std::ofstream(f / "clipboard.json") << ClipboardEntry::listToJson({entry}).dump();
        return f;
    }();
    return folder;
}

// Quit 0.1 to 3 s into the read of that one text (the argument, in ms).
void ClipboardQuitInsideOneHugeText(benchmark::State& state) {
    const fs::path support = historyOfOneHugeText();
    for (auto _ : state) {
        auto clipboard = std::make_unique<Clipboard>(support);
        clipboard->service.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        const auto start = std::chrono::steady_clock::now();
        clipboard->service.stop();
        clipboard.reset();
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(ClipboardQuitInsideOneHugeText)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The whole read of that one text, timing each stretch the reader runs
// without looking at the cancel flag: from one chunk to the next, and from
// the last chunk to the end of the read (the entry decoded). Reported: the
// longest of either, in ms.
void ClipboardReadOfOneHugeTextBetweenCancelChecks(benchmark::State& state) {
    StoreFile store(historyOfOneHugeText() / "clipboard.json", StoreFile::kUnbounded);
    const std::atomic<bool> cancelled{false};
    double longestBetweenChunks = 0, lastChunkToEnd = 0;
    for (auto _ : state) {
        ClipboardHistoryParser parser;
        auto last = std::chrono::steady_clock::now();
        const auto outcome = store.readStream("", parser, &cancelled, [&](std::size_t) {
            longestBetweenChunks = std::max(longestBetweenChunks, secondsSince(last) * 1000);
            last = std::chrono::steady_clock::now();
        });
        lastChunkToEnd = std::max(lastChunkToEnd, secondsSince(last) * 1000);
        if (outcome != StoreFile::StreamOutcome::parsed || parser.takeEntries().size() != 1) std::abort();
    }
    state.counters["longest_between_chunks_ms"] = longestBetweenChunks;
    state.counters["last_chunk_to_end_ms"] = lastChunkToEnd;
}
BENCHMARK(ClipboardReadOfOneHugeTextBetweenCancelChecks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(benchFolder(), ignored);
    return 0;
}
