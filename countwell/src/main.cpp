// countwell's process entry: reads the command line, runs one command and
// ends with its status (0 success, 1 store or cycle failure, 2 usage error).

#include "countwell/src/CliArgs.h"
#include "countwell/src/Commands.h"

#include "countwell/tallyloom-core/capture/CliFinder.h"
#include "countwell/tallyloom-core/cycle/ChildProcessGroups.h"
#include "countwell/tallyloom-core/cycle/OutputLine.h"
#include "countwell/tallyloom-core/pricing/PricingTable.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

#include <csignal>
#include <string>
#include <variant>

#ifndef COUNTWELL_CORE_REV
#define COUNTWELL_CORE_REV "0000000000000000000000000000000000000000"
#endif

using namespace tallyloom;

namespace {

int fail(const std::string& message, int status) {
    OutputLine::emit_line(OutputLine::error_line(message));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that went away must not kill the process: writes fail quietly.
    std::signal(SIGPIPE, SIG_IGN);
    ChildProcessGroups::install_termination_handler();

    auto parsed = parse_cli_args(argc, argv);
    if (auto* error = std::get_if<CliUsageError>(&parsed)) return fail(error->message, 2);
    const CliArgs& args = std::get<CliArgs>(parsed);

    if (args.command == "--version") {
        OutputLine::emit_line(OutputLine::version_line(COUNTWELL_CORE_REV));
        return 0;
    }
    if (args.command == "detect-cli") {
        OutputLine::emit_line(OutputLine::cli_line(CliFinder::detected_programs()));
        return 0;
    }
    if (!args.db) return fail("--db <path> is required", 2);

    auto store = open_usage_store(*args.db);
    if (!store) return fail("cannot open archive: " + store.error().message, 1);
    const PricingTable table = PricingTable::load_bundled();

    if (args.command == "watch") return run_watch(**store, table, args);
    if (args.command == "snapshot") return run_snapshot(**store, table, args);
    return fail("unknown command " + args.command, 2);
}
