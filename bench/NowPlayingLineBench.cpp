// What one adapter state line carrying 8 MiB of artwork (about 11 MiB of
// Base64) costs: decoding the line (ParseArtworkLine, which the service does
// on its line worker for lines over 1 MiB), and the service's handling of it
// from delivery to the artwork decoder getting the bytes
// (ServiceHandlesArtworkLine: its CPU column is the main thread's share, the
// time column includes the wait for the worker). Lines without artwork stay
// on the main queue (ServiceHandlesPlainLine).
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF -DKORVID_BENCH=ON
//   cmake --build build/bench --target nowPlayingLineBench && taskset -c 0 build/bench/bin/nowPlayingLineBench

#include "IslandCore/Foundation/Base64.h"
#include "IslandCore/Music/NowPlayingSupport.h"
#include "Platform/Fake/FakePlayerNotificationSource.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Music/NowPlayingService.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

constexpr size_t kArtworkBytes = 8 * 1024 * 1024;

const std::string& artworkLine() {
    static const std::string line = [] {
        std::vector<uint8_t> image(kArtworkBytes);
        std::mt19937_64 random(42);
        for (auto& b : image) b = static_cast<uint8_t>(random());
        nlohmann::json state = {{"v", 1},
                                {"type", "state"},
                                {"emittedAt", 1767225600.25},
                                {"playing", true},
                                {"title", "A Track With Artwork"},
                                {"artist", "Someone"},
                                {"album", "Album"},
                                {"duration", 215.5},
                                {"elapsed", 12.25},
                                {"rate", 1},
                                {"timestamp", 1767225600.0},
                                {"artworkHash", "8388608-0123456789abcdef"},
                                {"artworkMime", "image/jpeg"},
                                {"artwork", Base64::encode(image)},
                                {"pid", 4242},
                                {"bundleId", "org.example.player"}};
        return state.dump();
    }();
    return line;
}

void ParseArtworkLine(benchmark::State& state) {
    const std::string& line = artworkLine();
    for (auto _ : state) {
        auto message = NowPlayingSupport::parse(line, Date::fromSecondsSince1970(0));
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(ParseArtworkLine)->Unit(benchmark::kMillisecond);

// Takes the bytes and drops them: the decoding itself runs on a worker.
class DroppingDecoder final : public ArtworkDecoder {
public:
    void decode(std::vector<uint8_t> bytes, Completion) override {
        benchmark::DoNotOptimize(bytes.data());
        ++requests;
    }
    int64_t requests = 0;
};

// The adapter child as the service sees it; the benchmark hands it lines.
class BenchChild final : public LineStreamChild {
public:
    explicit BenchChild(LineHandler* handler) : handler_(handler) {}
    std::error_code start() override { return {}; }
    void send(std::string_view) override {}
    void stop() override {}
    int32_t pid() const override { return 1; }
    LineHandler* handler_;
};

// Runs `line` through a started service's line handler on the virtual main
// queue until it has taken effect (`done`).
template <typename Done>
void handleLines(benchmark::State& state, const std::string& line, Done done) {
    const auto folder = std::filesystem::temp_directory_path() / "korvid-np-bench";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "korvid-np-host") << "";
    std::ofstream(folder / "libKorvidNowPlaying.so") << "";

    VirtualMainQueue queue;
    DroppingDecoder decoder;
    FakePlayerNotificationSource notifications;
    FakeWindowList windows;
    FakeWorkspace workspace;
    LineStreamChild::LineHandler onLine;
    NowPlayingService::Configuration configuration;
    configuration.adapter = {folder / "korvid-np-host", folder / "libKorvidNowPlaying.so"};
    configuration.supportFolder = folder;
    NowPlayingService service(
        NowPlayingService::Backends{
            queue,
            [&onLine](LineStreamChild::Spec, LineStreamChild::LineHandler handler, LineStreamChild::ExitHandler) {
                onLine = std::move(handler);
                return std::make_unique<BenchChild>(&onLine);
            },
            decoder, notifications, PlayerScriptRunner::unavailable(), windows, workspace},
        configuration);
    service.start();
    int64_t handled = 0;
    for (auto _ : state) {
        onLine(line);  // what the main queue runs for one delivered line
        ++handled;
        if (!queue.runUntil([&] { return done(service, decoder, handled); }, 60))
            state.SkipWithError("the line took no effect");
    }
    service.stop();
    std::filesystem::remove_all(folder);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

void ServiceHandlesArtworkLine(benchmark::State& state) {
    handleLines(state, artworkLine(), [](const NowPlayingService&, const DroppingDecoder& decoder, int64_t handled) {
        return decoder.requests == handled;
    });
}
BENCHMARK(ServiceHandlesArtworkLine)->Unit(benchmark::kMillisecond);

void ServiceHandlesPlainLine(benchmark::State& state) {
    const std::string line =
        R"({"v":1,"type":"state","emittedAt":1767225600.25,"playing":true,"title":"A Track","artist":"Someone",)"
        R"("album":"Album","duration":215.5,"elapsed":12.25,"rate":1,"timestamp":1767225600.0,)"
        R"("artworkHash":"8388608-0123456789abcdef","pid":4242,"bundleId":"org.example.player"})";
    handleLines(state, line, [](const NowPlayingService& service, const DroppingDecoder&, int64_t) {
        return service.snapshot().value().has_value();
    });
}
BENCHMARK(ServiceHandlesPlainLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
