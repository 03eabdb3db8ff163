#pragma once

// The commands that need the usage store and the price table.

#include "countwell/src/CliArgs.h"

namespace tallyloom {
class PricingTable;
class UsageStore;
}  // namespace tallyloom

// One cycle, one line: 0 on success, 1 when the cycle failed.
int run_snapshot(tallyloom::UsageStore& store, const tallyloom::PricingTable& table, const CliArgs& args);

// The watch loop until standard input ends (0), or 1 when its input reader
// cannot be started.
int run_watch(tallyloom::UsageStore& store, const tallyloom::PricingTable& table, const CliArgs& args);
