#pragma once

// countwell's parsed command line.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct CliArgs {
    std::string command;
    std::optional<std::string> db;
    std::string period = "today";
    uint64_t interval_s = 60;
    std::vector<std::string> live_tools;
    int64_t live_minutes = 5;
};

// A usage error: the message of the error line; the process exits with 2.
struct CliUsageError {
    std::string message;
};

// Reads the arguments after the program name (argv[0] is skipped).
std::variant<CliArgs, CliUsageError> parse_cli_args(int argc, const char* const* argv);
