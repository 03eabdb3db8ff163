// What the start's question to the session bus costs when the bus answers:
// one SessionBusProbe::probe (connect, log in, Hello and its answer, close)
// against a private bus daemon this program starts, and the same against an
// address nobody listens on (a session without a bus).
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF -DKORVID_BENCH=ON
//   cmake --build build/bench --target sessionBusProbeBench && build/bench/bin/sessionBusProbeBench

#include "Platform/Linux/SessionBusProbe.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A private bus daemon, ended with the program.
class PrivateBusDaemon {
public:
    PrivateBusDaemon() {
        int output[2];
        if (::pipe(output) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        char* argv[] = {const_cast<char*>("dbus-daemon"),       const_cast<char*>("--session"),
                        const_cast<char*>("--nofork"),          const_cast<char*>("--nopidfile"),
                        const_cast<char*>("--print-address=1"), nullptr};
        if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        char c = 0;
        while (pid_ > 0 && ::read(output[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(output[0]);
    }
    ~PrivateBusDaemon() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

void ProbeABusThatAnswers(benchmark::State& state) {
    static PrivateBusDaemon daemon;
    if (daemon.address().empty()) {
        state.SkipWithError("no dbus-daemon");
        return;
    }
    for (auto _ : state) {
        if (SessionBusProbe::probe(daemon.address(), SessionBusProbe::kDeadline) !=
            SessionBusProbe::Outcome::answered) {
            state.SkipWithError("the bus did not answer");
            return;
        }
    }
}
BENCHMARK(ProbeABusThatAnswers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void ProbeWhereNobodyListens(benchmark::State& state) {
    const std::string address = "unix:path=/tmp/korvid-bench-no-bus-" + std::to_string(::getpid());
    for (auto _ : state) benchmark::DoNotOptimize(SessionBusProbe::probe(address, SessionBusProbe::kDeadline));
}
BENCHMARK(ProbeWhereNobodyListens)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
