// What decoding Claude Code session lines costs the main queue: 4 MiB of
// generated lines (the most the session-log follower reads from one file per
// change) through ClaudeActivitySupport::event. The lines mix what the logs
// hold: assistant lines with text, thinking and tool calls, user lines with
// tool results (some of them long file contents), prompts, turn ends and
// meta lines.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF -DKORVID_BENCH=ON
//   cmake --build build/bench --target claudeLineBench && taskset -c 0 build/bench/bin/claudeLineBench

#include "IslandCore/AIUsage/ClaudeActivitySupport.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kBytes = 4 * 1024 * 1024;

std::string words(std::mt19937_64& random, size_t count) {
    static const char* const kWords[] = {"the",  "function", "returns",  "a",          "value",
                                         "when", "file",     "is",       "read",       "from",
                                         "disk", "and",      "parsed",   "into",       "lines",
                                         "with", "error",    "handling", "\"quoted\"", "path/to/src/main.cpp",
                                         "\\n",  "{",        "}"};
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += kWords[random() % std::size(kWords)];
    }
    return out;
}

nlohmann::json base(const char* type, std::mt19937_64& random, int64_t& second) {
    second += 1 + static_cast<int64_t>(random() % 5);
    char timestamp[40];
    std::snprintf(timestamp, sizeof timestamp, "2026-01-01T%02lld:%02lld:%02lld.%03lldZ",
                  static_cast<long long>(second / 3600 % 24), static_cast<long long>(second / 60 % 60),
                  static_cast<long long>(second % 60), static_cast<long long>(random() % 1000));
    return {{"type", type},
            {"timestamp", timestamp},
            {"cwd", "/home/someone/work/project-app"},
            {"sessionId", "0f6c3a1e-5b7d-4c2a-9e8f-1a2b3c4d5e6f"},
            {"uuid", "7d9e1f20-3a4b-4c5d-8e9f-a0b1c2d3e4f5"},
            {"parentUuid", "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d"},
            {"isSidechain", false},
            {"userType", "external"},
            {"version", "2.0.14"},
            {"gitBranch", "main"}};
}

std::string generatedLines() {
    std::mt19937_64 random(7);
    int64_t second = 0;
    std::string out;
    while (out.size() < kBytes) {
        const uint64_t pick = random() % 100;
        nlohmann::json line;
        if (pick < 50) {
            line = base("assistant", random, second);
            nlohmann::json content = nlohmann::json::array();
            if (random() % 3 == 0)
                content.push_back(
                    {{"type", "thinking"}, {"thinking", words(random, 80)}, {"signature", std::string(200, 'x')}});
            content.push_back({{"type", "text"}, {"text", words(random, 60)}});
            if (random() % 2)
                content.push_back({{"type", "tool_use"},
                                   {"id", "toolu_01"},
                                   {"name", "Read"},
                                   {"input", {{"file_path", "/home/someone/work/project-app/src/main.cpp"}}}});
            line["message"] = {{"id", "msg_01"},
                               {"model", "claude-opus-4-6"},
                               {"role", "assistant"},
                               {"content", content},
                               {"usage",
                                {{"input_tokens", 12},
                                 {"output_tokens", 400},
                                 {"cache_read_input_tokens", 20000},
                                 {"cache_creation_input_tokens", 1500}}}};
        } else if (pick < 85) {
            line = base("user", random, second);
            const size_t length = random() % 200 == 0 ? 100'000 + random() % 200'000 : 200 + random() % 3000;
            std::string result = words(random, length / 6);
            line["message"] = {
                {"role", "user"},
                {"content", {{{"type", "tool_result"}, {"tool_use_id", "toolu_01"}, {"content", result}}}}};
            line["toolUseResult"] = {{"stdout", result.substr(0, result.size() / 2)}, {"stderr", ""}};
        } else if (pick < 93) {
            line = base("user", random, second);
            line["message"] = {{"role", "user"}, {"content", words(random, 40)}};
        } else if (pick < 97) {
            line = base("system", random, second);
            line["subtype"] = "turn_duration";
            line["durationMs"] = 1000 + random() % 600'000;
        } else {
            line = base("user", random, second);
            line["isMeta"] = true;
            line["message"] = {{"role", "user"}, {"content", words(random, 20)}};
        }
        out += line.dump();
        out += '\n';
    }
    return out;
}

void DecodeSessionLines(benchmark::State& state) {
    const std::string text = generatedLines();
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
    const Date now = Date::fromSecondsSince1970(1767225600);
    for (auto _ : state) {
        int64_t events = 0;
        for (std::string_view line : lines) events += ClaudeActivitySupport::event(line, now).has_value();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(DecodeSessionLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
