#include "countwell/src/Commands.h"

#include "countwell/tallyloom-core/capture/LiveCapture.h"
#include "countwell/tallyloom-core/cycle/OutputLine.h"
#include "countwell/tallyloom-core/cycle/SnapshotCycle.h"
#include "countwell/tallyloom-core/cycle/WatchLoop.h"

#include <cstdio>
#include <unistd.h>

using namespace tallyloom;

namespace {

// The live rows of the --live tools, read just before each cycle.
OutputLine::Json capture_live_limits(UsageStore& store, const CliArgs& args) {
    return OutputLine::Json(
        LiveCapture::capture_live_limits(store, args.db.value_or(""), args.live_tools, args.live_minutes));
}

// Runs one cycle and writes its line; true when it succeeded.
bool run_cycle(UsageStore& store, const PricingTable& table, const CliArgs& args) {
    const OutputLine::Json live = capture_live_limits(store, args);
    auto snapshot = SnapshotCycle::build_snapshot(store, table, args.period, live);
    if (!snapshot) {
        OutputLine::emit_line(OutputLine::error_line(snapshot.error().message));
        return false;
    }
    OutputLine::emit_line(*snapshot);
    return true;
}

}  // namespace

int run_snapshot(UsageStore& store, const PricingTable& table, const CliArgs& args) {
    return run_cycle(store, table, args) ? 0 : 1;
}

int run_watch(UsageStore& store, const PricingTable& table, const CliArgs& args) {
    const bool ran = WatchLoop::run_watch_loop([&] { run_cycle(store, table, args); }, args.interval_s, STDIN_FILENO);
    if (!ran) {
        std::fputs("countwell: cannot start the standard-input reader\n", stderr);
        return 1;
    }
    return 0;
}
